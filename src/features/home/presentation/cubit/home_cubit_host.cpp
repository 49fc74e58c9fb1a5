/*
 * Connects one HomeCubit to QML. On every stateChanged the host copies the success overview into
 * three book models, while three more models hold fixed placeholder books for the loading
 * skeleton. setLanguage passes the locale to all six models and to the greeting. The default
 * constructor takes the cubit, the user id and the logout use case from ServiceRegistry. The other
 * constructor receives the cubit and user id directly and leaves logout unset, so signOut does
 * nothing there.
 */
#include "features/home/presentation/cubit/home_cubit_host.h"

#include "core/di/service_registry.h"
#include "core/localization/app_localizations.h"
#include "core/services/current_session_service.h"
#include "core/utils/fire_and_forget.h"
#include "features/auth/domain/usecases/logout_usecase.h"

#include <QJSEngine>
#include <QPointer>

namespace {

QString currentUserId() {
    const auto& account =
        ServiceRegistry::instance().get<CurrentSessionService>()->currentAccount();
    // With no signed-in account the id is "guest".
    return account ? account->id : QStringLiteral("guest");
}

} // namespace

HomeCubitHost::HomeCubitHost(QObject* parent)
    : HomeCubitHost(ServiceRegistry::instance().create<HomeCubit>(), currentUserId(), parent) {
    m_logout = ServiceRegistry::instance().get<LogoutUseCase>();
}

HomeCubitHost::HomeCubitHost(std::unique_ptr<HomeCubit> cubit, QString userId, QObject* parent)
    : QObject(parent)
    , m_cubit(std::move(cubit))
    , m_userId(std::move(userId)) {
    // The unique_ptr owns the cubit, so the QML engine must not delete it when scripts drop their
    // references.
    QJSEngine::setObjectOwnership(m_cubit.get(), QJSEngine::CppOwnership);
    connect(m_cubit.get(), &HomeCubit::stateChanged, this, &HomeCubitHost::takeState);

    BookEntity placeholderContinue = placeholderBook(0);
    placeholderContinue.lastPageLabel = QStringLiteral("Page 12 of 48");
    m_placeholderContinue.setBooks({placeholderContinue});
    QList<BookEntity> row;
    for (int i = 0; i < 4; ++i) {
        row.append(placeholderBook(i));
    }
    m_placeholderBooks.setBooks(row);
    // The recent skeleton reuses the first three placeholder books.
    row.resize(3);
    m_placeholderRecent.setBooks(row);
    // Picks up any success state the cubit already holds at construction.
    takeState();
}

HomeCubitHost::~HomeCubitHost() {
    // Stops the cubit's publishing before the unique_ptr destroys it.
    m_cubit->close();
}

QList<HomeBooksModel*> HomeCubitHost::models() {
    return {&m_continueReading,     &m_myBooks,          &m_recent,
            &m_placeholderContinue, &m_placeholderBooks, &m_placeholderRecent};
}

void HomeCubitHost::setLanguage(const QString& language) {
    const SupportedLocale locale = SupportedLocales::fromStorage(language);
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    for (HomeBooksModel* model : models()) {
        model->setLocale(locale);
    }
    Q_EMIT languageChanged();
    Q_EMIT greetingChanged();
}

void HomeCubitHost::takeState() {
    const HomeState& state = m_cubit->state();
    // Loading and error states leave the models untouched, so the last lists shown stay in place.
    if (!state.isSuccess()) {
        return;
    }
    const HomeOverviewEntity& overview = state.overview;
    const bool offline = state.banner == HomeStatus::ConnectivityBanner::Offline;
    // Only the real lists are locked offline; placeholders never are. The lock is set before the
    // books, so new rows are read with the current lock.
    for (HomeBooksModel* model : {&m_continueReading, &m_myBooks, &m_recent}) {
        model->setLockNotDownloaded(offline);
    }
    m_continueReading.setBooks(overview.continueReading
                                   ? QList<BookEntity>{*overview.continueReading}
                                   : QList<BookEntity>{});
    m_myBooks.setBooks(overview.myBooks);
    m_recent.setBooks(overview.recentlyDownloaded);
    // greetingChanged fires only when the name differs; a rebuild for the same account emits
    // nothing.
    if (overview.firstName != m_greetingName) {
        m_greetingName = overview.firstName;
        Q_EMIT greetingChanged();
    }
}

QString HomeCubitHost::greetingFor(const QString& firstName, SupportedLocale locale) {
    const auto texts = AppLocalizations::forLocale(locale);
    const QString word = texts->text(QStringLiteral("homeGreetingWord"));
    // A blank first name drops the joiner, giving the word followed by "!" alone.
    if (firstName.isEmpty()) {
        return word + QLatin1Char('!');
    }
    return word + texts->text(QStringLiteral("homeGreetingJoiner")) + firstName + QLatin1Char('!');
}

BookEntity HomeCubitHost::placeholderBook(int index) {
    BookEntity book;
    book.id = QStringLiteral("home-skeleton-") + QString::number(index);
    book.title = QStringLiteral("Moock Moock Moock");
    book.author = QStringLiteral("Moock Moock");
    book.coverColor = 0xFF9E9E9Eu;
    book.downloadStatus = BookDownloadStatus::notDownloaded;
    book.fileSizeMb = 12;
    return book;
}

void HomeCubitHost::signOut() {
    // A second request while signing out, or a host without logout, is ignored.
    if (m_signingOut || !m_logout) {
        return;
    }
    m_signingOut = true;
    Q_EMIT signingOutChanged();
    fireAndForget(
        [](QPointer<HomeCubitHost> self, std::shared_ptr<LogoutUseCase> logout) -> QCoro::Task<> {
            auto running = logout->call();
            co_await std::move(running);
            if (self) {
                self->m_signingOut = false;
                Q_EMIT self->signingOutChanged();
            }
        }(QPointer<HomeCubitHost>(this), m_logout),
        QStringLiteral("HOME/session"), QStringLiteral("sign-out"));
}
