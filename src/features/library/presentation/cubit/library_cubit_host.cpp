#include "library_cubit_host.h"

#include "core/di/service_registry.h"
#include "core/services/current_session_service.h"
#include "library_synced_text.h"

LibraryCubitHost::LibraryCubitHost(QObject* parent)
    : QObject(parent)
    , m_cubit(ServiceRegistry::instance().create<LibraryCubit>()) {
    QJSEngine::setObjectOwnership(m_cubit.get(), QJSEngine::CppOwnership);
    const auto& account =
        ServiceRegistry::instance().get<CurrentSessionService>()->currentAccount();
    m_userId = account ? account->id : QStringLiteral("guest");
    connect(m_cubit.get(), &LibraryCubit::stateChanged, this, &LibraryCubitHost::takeState);
    m_tags = m_cubit->state().tags();
    // "5m ago" moves on while the screen stays open.
    m_clock.setInterval(30000);
    connect(&m_clock, &QTimer::timeout, this, &LibraryCubitHost::updateSyncedText);
    m_clock.start();

    QList<BookEntity> placeholders;
    for (int i = 0; i < 12; ++i) {
        BookEntity book;
        book.id = QStringLiteral("placeholder") + QString::number(i);
        book.title = QStringLiteral("Book title");
        book.author = QStringLiteral("Author name");
        book.coverColor = 0xFF9E9E9Eu;
        placeholders.append(book);
    }
    m_placeholders.setBooks(placeholders);
}

QString LibraryCubitHost::placeholderSyncedText() const {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return librarySyncedText(now.addSecs(-240), now, m_locale);
}

LibraryCubitHost::~LibraryCubitHost() {
    m_cubit->close();
}

void LibraryCubitHost::setLanguage(const QString& language) {
    const SupportedLocale locale = SupportedLocales::fromStorage(language);
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    m_cubit->visibleBooksModel()->setLocale(locale);
    m_placeholders.setLocale(locale);
    updateSyncedText();
    Q_EMIT languageChanged();
}

void LibraryCubitHost::takeState() {
    const QStringList tags = m_cubit->state().tags();
    if (tags != m_tags) {
        m_tags = tags;
        Q_EMIT tagsChanged();
    }
    updateSyncedText();
}

void LibraryCubitHost::updateSyncedText() {
    const QString text =
        librarySyncedText(m_cubit->state().lastSyncedAt, QDateTime::currentDateTimeUtc(), m_locale);
    if (text != m_syncedText) {
        m_syncedText = text;
        Q_EMIT syncedTextChanged();
    }
}
