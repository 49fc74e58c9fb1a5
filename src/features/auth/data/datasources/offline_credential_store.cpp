#include "features/auth/data/datasources/offline_credential_store.h"

#include "core/services/storage/secure_token_storage.h"
#include "core/utils/app_logger.h"

namespace {
const QString logTag = QStringLiteral("AUTH/offline");
} // namespace

OfflineCredentialStore::OfflineCredentialStore(std::shared_ptr<SecureTokenStorage> secretStore,
                                               bool enabled, LocalClock clock)
    : m_secretStore(std::move(secretStore))
    , m_enabled(enabled)
    , m_clock(std::move(clock)) {}

bool OfflineCredentialStore::passwordsMatch(const QString& typed, const QString& stored) {
    if (typed.size() != stored.size()) {
        return false;
    }
    unsigned int difference = 0;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        difference |= static_cast<unsigned int>(typed.at(i).unicode() ^ stored.at(i).unicode());
    }
    return difference == 0;
}

QCoro::Task<QList<OfflineCredentialModel>> OfflineCredentialStore::readAll() {
    QList<OfflineCredentialModel> entries;
    // Error texts below name what is wrong, never the stored content: it holds passwords.
    QString problem;
    try {
        auto read = m_secretStore->read(storageKey);
        const std::optional<QString> text = co_await std::move(read);
        if (!text) {
            co_return entries;
        }
        const Json json = JsonText::parse(text->toUtf8());
        if (json.is_discarded()) {
            problem = QStringLiteral("the stored text is not JSON");
        } else if (!json.is_array()) {
            problem = QStringLiteral("the stored value is not a list");
        } else {
            for (const Json& element : json) {
                entries.append(OfflineCredentialModel::fromJson(element));
            }
        }
    } catch (const SecureStorageError& error) {
        problem = QString::fromStdString(error.what());
    } catch (const OfflineCredentialFormatError& error) {
        problem = QString::fromStdString(error.what());
    } catch (const UserAccountFormatError& error) {
        problem = QString::fromStdString(error.what());
    } catch (...) {
        problem = QStringLiteral("unexpected error");
    }
    if (!problem.isEmpty()) {
        AppLogger::w(QStringLiteral("offline credentials unreadable: ") + problem, logTag);
        entries.clear();
    }
    co_return entries;
}

QCoro::Task<QList<OfflineCredentialModel>> OfflineCredentialStore::readValid() {
    auto read = readAll();
    QList<OfflineCredentialModel> entries = co_await std::move(read);
    const QDateTime now = m_clock();
    entries.removeIf([&now](const OfflineCredentialModel& entry) {
        return SessionLifetime::isExpired(entry.firstSignedInAt, now);
    });
    co_return entries;
}

QCoro::Task<> OfflineCredentialStore::writeAll(QList<OfflineCredentialModel> list) {
    try {
        if (list.isEmpty()) {
            auto remove = m_secretStore->remove(storageKey);
            co_await std::move(remove);
            co_return;
        }
        Json array = Json::array();
        for (const OfflineCredentialModel& entry : list) {
            array.push_back(entry.toJson());
        }
        auto write = m_secretStore->write(storageKey, JsonText::toQString(array.dump()));
        co_await std::move(write);
    } catch (const SecureStorageError& error) {
        AppLogger::w(QStringLiteral("offline credentials not saved: ") +
                         QString::fromStdString(error.what()),
                     logTag);
    } catch (...) {
        AppLogger::w(QStringLiteral("offline credentials not saved: unexpected error"), logTag);
    }
}

QCoro::Task<> OfflineCredentialStore::save(QString login, QString password,
                                           UserAccountModel account) {
    if (!m_enabled) {
        co_return;
    }
    QStringList identifiers;
    for (const QString& candidate : {login, account.email, account.username}) {
        const QString normalized = OfflineCredentialModel::normalize(candidate);
        if (!normalized.isEmpty() && !identifiers.contains(normalized)) {
            identifiers.append(normalized);
        }
    }

    auto read = readValid();
    QList<OfflineCredentialModel> list = co_await std::move(read);
    QDateTime firstSignedInAt;
    for (const OfflineCredentialModel& entry : list) {
        if (entry.user.id == account.id) {
            firstSignedInAt = entry.firstSignedInAt;
            break;
        }
    }
    if (!firstSignedInAt.isValid()) {
        firstSignedInAt = m_clock();
    }
    list.removeIf(
        [&account](const OfflineCredentialModel& entry) { return entry.user.id == account.id; });
    list.append(OfflineCredentialModel{identifiers, password, account, firstSignedInAt});
    auto write = writeAll(std::move(list));
    co_await std::move(write);
}

QCoro::Task<std::optional<OfflineCredentialModel>>
OfflineCredentialStore::findByIdentifier(QString login) {
    if (!m_enabled) {
        co_return std::nullopt;
    }
    const QString wanted = OfflineCredentialModel::normalize(login);
    auto read = readValid();
    const QList<OfflineCredentialModel> list = co_await std::move(read);
    for (const OfflineCredentialModel& entry : list) {
        for (const QString& identifier : entry.identifiers) {
            if (OfflineCredentialModel::normalize(identifier) == wanted) {
                co_return entry;
            }
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<OfflineCredentialModel>>
OfflineCredentialStore::findByUserId(QString userId) {
    if (!m_enabled) {
        co_return std::nullopt;
    }
    auto read = readValid();
    const QList<OfflineCredentialModel> list = co_await std::move(read);
    for (const OfflineCredentialModel& entry : list) {
        if (entry.user.id == userId) {
            co_return entry;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> OfflineCredentialStore::remove(QString userId) {
    if (!m_enabled) {
        co_return;
    }
    auto read = readAll();
    QList<OfflineCredentialModel> list = co_await std::move(read);
    const auto removed = list.removeIf(
        [&userId](const OfflineCredentialModel& entry) { return entry.user.id == userId; });
    if (removed == 0) {
        co_return;
    }
    auto write = writeAll(std::move(list));
    co_await std::move(write);
}

QCoro::Task<bool> OfflineCredentialStore::hasAny() {
    if (!m_enabled) {
        co_return false;
    }
    auto read = readValid();
    const QList<OfflineCredentialModel> list = co_await std::move(read);
    co_return !list.isEmpty();
}
