/*
 * Passes book-version events from the registry's BookVersionEvents to QML as `notice(kind, title)`
 * signals and builds the toast text for them. The constructor connects only when that service is
 * registered. setCoordinator can switch to another source later.
 */
#include "core/widgets/book_version_update_notice.h"

#include "core/di/service_registry.h"
#include "core/localization/app_localizations.h"
#include "core/localization/supported_locale.h"
#include "core/services/book_version_events.h"

BookVersionUpdateNotice::BookVersionUpdateNotice(QObject* parent)
    : QObject(parent) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<BookVersionEvents>()) {
        setCoordinator(registry.get<BookVersionEvents>().get());
    }
}

void BookVersionUpdateNotice::setCoordinator(BookVersionEvents* coordinator) {
    // The old source is disconnected first, so one event is never passed on twice after a switch.
    if (m_coordinator) {
        disconnect(m_coordinator, nullptr, this, nullptr);
    }
    m_coordinator = coordinator;
    if (m_coordinator) {
        connect(m_coordinator, &BookVersionEvents::event, this, &BookVersionUpdateNotice::onEvent);
    }
}

QString BookVersionUpdateNotice::textFor(const BookVersionUpdateEvent& event,
                                         SupportedLocale locale) {
    const auto texts = AppLocalizations::forLocale(locale);
    // Any kind other than updating gets the unavailable text.
    const QString key = event.kind == BookVersionUpdateKind::updating
                            ? QStringLiteral("bookVersionUpdating")
                            : QStringLiteral("bookVersionUnavailable");
    // The "{title}" placeholder becomes the quoted title, for example Atlas becomes "Atlas".
    return texts->text(key).replace(QStringLiteral("{title}"),
                                    QLatin1Char('"') + event.title + QLatin1Char('"'));
}

QString BookVersionUpdateNotice::textFor(int kind, const QString& title,
                                         const QString& languageCode) const {
    // Any int other than Updating is treated as Unavailable.
    const BookVersionUpdateEvent event = kind == Updating
                                             ? BookVersionUpdateEvent::updating(title)
                                             : BookVersionUpdateEvent::unavailable(title);
    return textFor(event, SupportedLocales::fromStorage(languageCode));
}

void BookVersionUpdateNotice::onEvent(const BookVersionUpdateEvent& event) {
    Q_EMIT notice(event.kind == BookVersionUpdateKind::updating ? Updating : Unavailable,
                  event.title);
}
