/*
 * Holds one ReaderCubit per reader screen and starts each QML request on it as a detached
 * coroutine, so no call waits and failures only reach the log. The cubit comes from the installed
 * provider when one is set, otherwise from the service registry. bookTitle and pageLabel are
 * computed on read from the cubit's state and the chosen locale, so either a state change or a
 * language change notifies both.
 */
#include "reader_cubit_host.h"

#include "core/di/service_registry.h"
#include "core/localization/app_localizations.h"
#include "core/localization/locale_formatting.h"
#include "core/utils/fire_and_forget.h"

namespace {

// A function-local static shared by every host; it stays empty until setCubitProvider is called,
// and while empty the constructor falls back to the registry.
ReaderCubitHost::CubitProvider& provider() {
    static ReaderCubitHost::CubitProvider instance;
    return instance;
}

// Operations run on; the cubit guards itself after every wait. What one throws is logged.
void detach(QCoro::Task<> task, const char* what) {
    // The host never awaits: the task is handed over with a category and a label naming the
    // operation for the log.
    fireAndForget(std::move(task), QStringLiteral("READER/session"), QString::fromUtf8(what));
}

} // namespace

void ReaderCubitHost::setCubitProvider(CubitProvider newProvider) {
    provider() = std::move(newProvider);
}

ReaderCubitHost::ReaderCubitHost(QObject* parent)
    : QObject(parent)
    , m_cubit(provider() ? provider()() : ServiceRegistry::instance().create<ReaderCubit>()) {
    // Title and page label both derive from the whole state, so every state change notifies both,
    // whether or not their text changed.
    connect(m_cubit.get(), &ReaderCubit::stateChanged, this, &ReaderCubitHost::bookTitleChanged);
    connect(m_cubit.get(), &ReaderCubit::stateChanged, this, &ReaderCubitHost::pageLabelChanged);
}

void ReaderCubitHost::setLanguage(const QString& language) {
    const SupportedLocale locale = SupportedLocales::fromStorage(language);
    // Setting the locale already in use returns before any signal.
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    Q_EMIT languageChanged();
    Q_EMIT bookTitleChanged();
    Q_EMIT pageLabelChanged();
}

QString ReaderCubitHost::bookTitle() const {
    return m_locale == SupportedLocale::ar ? m_cubit->bookTitleAr() : m_cubit->bookTitle();
}

QString ReaderCubitHost::pageLabel() const {
    // The localized template's {current} and {total} placeholders are replaced by locale-formatted
    // numbers; on page 3 of 12 both are filled with that locale's rendering of 3 and 12.
    return AppLocalizations::forLocale(m_locale)
        ->text(QStringLiteral("readerPageOfTotal"))
        .replace(QStringLiteral("{current}"),
                 LocaleFormatting::integer(m_locale, m_cubit->currentPage()))
        .replace(QStringLiteral("{total}"),
                 LocaleFormatting::integer(m_locale, m_cubit->totalPages()));
}

ReaderCubitHost::~ReaderCubitHost() {
    detach(m_cubit->close(), "closing the reader");
}

void ReaderCubitHost::openBook(const QString& bookId) {
    detach(m_cubit->openBook(bookId), "opening a book");
}
void ReaderCubitHost::nextPage() {
    detach(m_cubit->nextPage(), "next page");
}
void ReaderCubitHost::previousPage() {
    detach(m_cubit->previousPage(), "previous page");
}
void ReaderCubitHost::goToPage(int page) {
    detach(m_cubit->goToPage(page), "going to a page");
}
void ReaderCubitHost::zoomIn() {
    detach(m_cubit->zoomIn(), "zoom in");
}
void ReaderCubitHost::zoomOut() {
    detach(m_cubit->zoomOut(), "zoom out");
}
void ReaderCubitHost::resetZoom() {
    detach(m_cubit->resetZoom(), "reset zoom");
}
void ReaderCubitHost::toggleFullscreen() {
    detach(m_cubit->toggleFullscreen(), "fullscreen");
}
void ReaderCubitHost::saveBookmark() {
    detach(m_cubit->saveBookmark(), "saving a bookmark");
}
void ReaderCubitHost::openExternally() {
    detach(m_cubit->openExternally(), "opening externally");
}
void ReaderCubitHost::close() {
    detach(m_cubit->close(), "closing the reader");
}
