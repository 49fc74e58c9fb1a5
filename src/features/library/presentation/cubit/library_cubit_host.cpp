/*
 * Owns the library screen's LibraryCubit and derives from its state the texts the screen shows.
 * Each stateChanged runs takeState, which replaces the tags only when they differ, refreshes the
 * synced line, and starts or stops the 30-second clock. The clock redraws the "synced … ago" line
 * while it can be seen, and the placeholder model fills the loading skeleton. setLanguage passes
 * the locale to both models and re-announces every localized text.
 */
#include "library_cubit_host.h"

#include "core/di/service_registry.h"
#include "core/localization/app_localizations.h"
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
    // Read once here, because takeState runs only on a later state change.
    m_tags = m_cubit->state().tags();
    // "5m ago" moves on while the line is on view (updateSyncClock).
    m_clock.setInterval(30000);
    connect(&m_clock, &QTimer::timeout, this, &LibraryCubitHost::updateSyncedText);

    QList<BookEntity> placeholders;
    // Twelve fixed cards with distinct ids, so each is its own row in the skeleton grid.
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

QStringList LibraryCubitHost::tagLabels() const {
    QStringList labels = m_tags;
    // The all-books tag is an internal value; only its label is translated, and the other tags
    // show as stored.
    const qsizetype all = labels.indexOf(LibraryFilters::allBooksTag);
    if (all >= 0) {
        labels[all] =
            AppLocalizations::forLocale(m_locale)->text(QStringLiteral("libraryAllBooks"));
    }
    return labels;
}

QString LibraryCubitHost::placeholderSyncedText() const {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Always a sync 240 s before now, whatever the real last sync was.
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
    Q_EMIT tagLabelsChanged();
    Q_EMIT languageChanged();
}

void LibraryCubitHost::setShown(bool shown) {
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    if (m_shown) {
        // Brought up to date on showing, because the clock did not run while the screen was
        // hidden.
        updateSyncedText();
    }
    updateSyncClock();
    Q_EMIT shownChanged();
}

void LibraryCubitHost::updateSyncClock() {
    // The line is drawn with the books only, and says nothing before a first sync.
    const bool lineOnView =
        m_shown && m_cubit->state().kind == LibraryStatus::Kind::Success && !m_syncedText.isEmpty();
    // Acts only on a change, so syncClockRunningChanged is emitted just when the clock starts or
    // stops.
    if (lineOnView == m_clock.isActive()) {
        return;
    }
    if (lineOnView) {
        m_clock.start();
    } else {
        m_clock.stop();
    }
    Q_EMIT syncClockRunningChanged();
}

void LibraryCubitHost::takeState() {
    const QStringList tags = m_cubit->state().tags();
    if (tags != m_tags) {
        m_tags = tags;
        Q_EMIT tagsChanged();
        Q_EMIT tagLabelsChanged();
    }
    updateSyncedText();
    updateSyncClock();
}

void LibraryCubitHost::updateSyncedText() {
    const QString text =
        librarySyncedText(m_cubit->state().lastSyncedAt, QDateTime::currentDateTimeUtc(), m_locale);
    if (text != m_syncedText) {
        m_syncedText = text;
        Q_EMIT syncedTextChanged();
    }
}
