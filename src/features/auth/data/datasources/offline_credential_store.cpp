/*
 * Keeps offline sign-in entries as one JSON array under storageKey in the secure store, and every
 * operation reads the whole array afresh. Lookups go through readValid, then readAll, then
 * readStored: the array is parsed and entries expired by the injected clock are filtered out.
 * Mutations go through change, which holds the m_changes lock across the read, the edit and the
 * write. change refuses to write when readStored reports a storage failure, as opposed to bad
 * contents. When the store is disabled, mutators report success without touching storage and
 * lookups find nothing.
 */
#include "features/auth/data/datasources/offline_credential_store.h"

#include "core/services/storage/secure_token_storage.h"
#include "core/utils/app_logger.h"

#include <algorithm>

namespace {
const QString logTag = QStringLiteral("AUTH/offline");
} // namespace

OfflineCredentialStore::OfflineCredentialStore(std::shared_ptr<SecureTokenStorage> secretStore,
                                               bool enabled, LocalClock clock)
    : m_secretStore(std::move(secretStore))
    , m_enabled(enabled)
    , m_clock(std::move(clock)) {}

// Unequal lengths return at once; otherwise the XOR of every code-unit pair is OR-ed in, so the
// loop never stops early. E.g. "abc" against "abd" leaves 'c'^'d' = 7, which is non-zero, so the
// result is false.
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

namespace {
// Normalizes each candidate and drops empty results and repeats, keeping first-seen order. A login
// and an e-mail that normalize alike yield one identifier.
QStringList identifiersOf(const QStringList& candidates) {
    QStringList identifiers;
    for (const QString& candidate : candidates) {
        const QString normalized = OfflineCredentialModel::normalize(candidate);
        if (!normalized.isEmpty() && !identifiers.contains(normalized)) {
            identifiers.append(normalized);
        }
    }
    return identifiers;
}

// An identifier belongs to one account: the other entries give up the ones `owner` now uses,
// and an entry left with none can no longer be found and goes.
void releaseIdentifiers(QList<OfflineCredentialModel>& list, const QString& owner,
                        const QStringList& identifiers) {
    for (OfflineCredentialModel& entry : list) {
        if (entry.user.id != owner) {
            entry.identifiers.removeIf(
                [&identifiers](const QString& id) { return identifiers.contains(id); });
        }
    }
    // This pass covers the whole list, so an entry that already had no identifiers also goes,
    // including the owner's own entry.
    list.removeIf([](const OfflineCredentialModel& entry) { return entry.identifiers.isEmpty(); });
}
} // namespace

QCoro::Task<OfflineCredentialStore::StoredList> OfflineCredentialStore::readStored() {
    StoredList stored;
    // Error texts below name what is wrong, never the stored content: it holds passwords.
    QString problem;
    try {
        auto read = m_secretStore->read(storageKey);
        const std::optional<QString> text = co_await std::move(read);
        // A missing value is an empty list with storeFailed false, so the first save on a device
        // may write.
        if (!text) {
            co_return stored;
        }
        const Json json = JsonText::parse(text->toUtf8());
        // Unparsable text and a non-array are content problems: storeFailed stays false, so a
        // later change may overwrite them.
        if (json.is_discarded()) {
            problem = QStringLiteral("the stored text is not JSON");
        } else if (!json.is_array()) {
            problem = QStringLiteral("the stored value is not a list");
        } else {
            for (const Json& element : json) {
                // One malformed element throws out of fromJson and discards the whole list, not
                // just that entry.
                stored.entries.append(OfflineCredentialModel::fromJson(element));
            }
        }
    } catch (const OfflineCredentialFormatError& error) {
        problem = QString::fromStdString(error.what());
    } catch (const UserAccountFormatError& error) {
        problem = QString::fromStdString(error.what());
    } catch (const SecureStorageError& error) {
        problem = QString::fromStdString(error.what());
        // Only storage errors and unknown exceptions set storeFailed. Format errors leave it
        // false, and that is what lets change replace unreadable contents.
        stored.storeFailed = true;
    } catch (...) {
        problem = QStringLiteral("unexpected error");
        stored.storeFailed = true;
    }
    if (!problem.isEmpty()) {
        AppLogger::w(QStringLiteral("offline credentials unreadable: ") + problem, logTag);
        // Entries parsed before a throw are dropped, so a partial list is never returned.
        stored.entries.clear();
    }
    co_return stored;
}

QCoro::Task<QList<OfflineCredentialModel>> OfflineCredentialStore::readAll() {
    auto read = readStored();
    StoredList stored = co_await std::move(read);
    // The storeFailed flag is dropped here; readers only need the entries.
    co_return std::move(stored.entries);
}

QCoro::Task<QList<OfflineCredentialModel>> OfflineCredentialStore::readValid() {
    auto read = readAll();
    QList<OfflineCredentialModel> entries = co_await std::move(read);
    // One clock reading judges expiry for the whole list.
    const QDateTime now = m_clock();
    entries.removeIf([&now](const OfflineCredentialModel& entry) {
        return SessionLifetime::isExpired(entry.firstSignedInAt, now);
    });
    co_return entries;
}

QCoro::Task<bool> OfflineCredentialStore::writeAll(QList<OfflineCredentialModel> list) {
    try {
        // An empty list deletes the key instead of writing "[]", so readStored later sees no value
        // at all.
        if (list.isEmpty()) {
            auto remove = m_secretStore->remove(storageKey);
            co_await std::move(remove);
            co_return true;
        }
        Json array = Json::array();
        for (const OfflineCredentialModel& entry : list) {
            array.push_back(entry.toJson());
        }
        // The whole array is serialized and written as a single text value, replacing the previous
        // contents.
        auto write = m_secretStore->write(storageKey, JsonText::toQString(array.dump()));
        co_await std::move(write);
        co_return true;
    } catch (const SecureStorageError& error) {
        AppLogger::w(QStringLiteral("offline credentials not saved: ") +
                         QString::fromStdString(error.what()),
                     logTag);
    } catch (...) {
        AppLogger::w(QStringLiteral("offline credentials not saved: unexpected error"), logTag);
    }
    // Reached only from a catch; the failure has been logged and the caller gets false.
    co_return false;
}

QCoro::Task<bool> OfflineCredentialStore::change(QString what, Change apply) {
    auto acquiring = m_changes.acquire();
    // The guard lives until this coroutine ends, so the lock covers the read, the edit and the
    // write. Without it, two changes could read the same old list and the second write would erase
    // the first.
    const auto guard = co_await acquiring;
    auto read = readStored();
    StoredList stored = co_await std::move(read);
    if (stored.storeFailed) {
        AppLogger::w(QStringLiteral("offline credentials not saved: %1 aborted, the stored list "
                                    "could not be read")
                         .arg(what),
                     logTag);
        co_return false;
    }
    // The change edits a copy, so the comparison below can detect a change that did nothing.
    QList<OfflineCredentialModel> list = stored.entries;
    apply(list, m_clock());
    // An unchanged list skips the write and still counts as success, e.g. removing an account that
    // has no entry.
    if (list == stored.entries) {
        co_return true;
    }
    auto write = writeAll(std::move(list));
    co_return co_await std::move(write);
}

QCoro::Task<bool> OfflineCredentialStore::save(QString login, QString password,
                                               UserAccountModel account) {
    if (!m_enabled) {
        co_return true;
    }
    // An id of only spaces counts as no id.
    if (account.id.trimmed().isEmpty()) {
        AppLogger::w(QStringLiteral("offline credentials not saved: the account has no id"),
                     logTag);
        co_return false;
    }
    // The typed login comes first, so it stays first in the entry's identifiers; loginIdentifier
    // falls back to it when the e-mail is blank.
    const QStringList identifiers = identifiersOf({login, account.email, account.username});
    auto changing = change(
        QStringLiteral("save"), [&](QList<OfflineCredentialModel>& list, const QDateTime& now) {
            // Expired entries are purged first. An expired entry of this very account therefore
            // yields no first sign-in time, and the account starts a new validity window.
            list.removeIf([&now](const OfflineCredentialModel& entry) {
                return SessionLifetime::isExpired(entry.firstSignedInAt, now);
            });
            QDateTime firstSignedInAt;
            for (const OfflineCredentialModel& entry : std::as_const(list)) {
                if (entry.user.id == account.id) {
                    firstSignedInAt = entry.firstSignedInAt;
                    break;
                }
            }
            // A new account, or one whose entry had just expired, starts its window now.
            if (!firstSignedInAt.isValid()) {
                firstSignedInAt = now;
            }
            // The old entry is removed and a new one appended, so a re-saved account moves to the
            // end of the list.
            list.removeIf([&account](const OfflineCredentialModel& entry) {
                return entry.user.id == account.id;
            });
            releaseIdentifiers(list, account.id, identifiers);
            list.append(OfflineCredentialModel{identifiers, password, account, firstSignedInAt});
        });
    co_return co_await std::move(changing);
}

QCoro::Task<std::optional<OfflineCredentialModel>>
OfflineCredentialStore::findByIdentifier(QString login) {
    if (!m_enabled) {
        co_return std::nullopt;
    }
    // The login is normalized once; each stored identifier is normalized again below before
    // comparing.
    const QString wanted = OfflineCredentialModel::normalize(login);
    auto read = readValid();
    const QList<OfflineCredentialModel> list = co_await std::move(read);
    for (const OfflineCredentialModel& entry : list) {
        for (const QString& identifier : entry.identifiers) {
            if (OfflineCredentialModel::normalize(identifier) == wanted) {
                // The first matching entry wins; save and updateAccount take an identifier away
                // from other entries, which keeps a match to one account.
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
        // Ids are compared exactly, with no trimming or case folding.
        if (entry.user.id == userId) {
            co_return entry;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<bool> OfflineCredentialStore::remove(QString userId) {
    if (!m_enabled) {
        co_return true;
    }
    // change reads through readStored, not readValid, so expired entries of the account are
    // removed too.
    auto changing = change(QStringLiteral("remove"),
                           [&userId](QList<OfflineCredentialModel>& list, const QDateTime&) {
                               list.removeIf([&userId](const OfflineCredentialModel& entry) {
                                   return entry.user.id == userId;
                               });
                           });
    co_return co_await std::move(changing);
}

QCoro::Task<bool> OfflineCredentialStore::updateAccount(QString userId,
                                                        std::optional<QString> newPassword,
                                                        UserAccountModel account) {
    if (!m_enabled) {
        co_return true;
    }
    auto changing = change(QStringLiteral("update"), [&](QList<OfflineCredentialModel>& list,
                                                         const QDateTime&) {
        // Only the first entry with this id is updated; save keeps one entry per account.
        const auto it =
            std::find_if(list.begin(), list.end(), [&userId](const OfflineCredentialModel& entry) {
                return entry.user.id == userId;
            });
        if (it == list.end()) {
            return;
        }
        // The identifier typed at sign-in stays unless it was the old e-mail or user name.
        const QStringList old = identifiersOf({it->user.email, it->user.username});
        QStringList kept = it->identifiers;
        kept.removeIf([&old](const QString& id) { return old.contains(id); });
        const QStringList identifiers =
            identifiersOf(QStringList{account.email, account.username} + kept);
        it->identifiers = identifiers;
        it->user = account;
        // Without a new password the stored one is kept.
        if (newPassword) {
            it->password = *newPassword;
        }
        // The account's new identifiers are taken away from any other entry that held them.
        releaseIdentifiers(list, userId, identifiers);
    });
    co_return co_await std::move(changing);
}

QCoro::Task<bool> OfflineCredentialStore::removeByIdentifier(QString login) {
    if (!m_enabled) {
        co_return true;
    }
    const QString wanted = OfflineCredentialModel::normalize(login);
    auto changing = change(QStringLiteral("remove"),
                           [&wanted](QList<OfflineCredentialModel>& list, const QDateTime&) {
                               list.removeIf([&wanted](const OfflineCredentialModel& entry) {
                                   // An empty login removes nothing, even if some stored entry
                                   // holds an empty identifier.
                                   return !wanted.isEmpty() && entry.identifiers.contains(wanted);
                               });
                           });
    co_return co_await std::move(changing);
}

QCoro::Task<bool> OfflineCredentialStore::hasAny() {
    if (!m_enabled) {
        co_return false;
    }
    auto read = readValid();
    const QList<OfflineCredentialModel> list = co_await std::move(read);
    // Only unexpired entries count, so a device holding only expired entries reports false.
    co_return !list.isEmpty();
}
