/*
 * Owns one AccessCodeCubit per host and turns its state into a localized success line. The cubit
 * comes from the registry and is marked C++-owned, so QML's collector never deletes it. Each of
 * its state changes is relayed as successMessageChanged, and a language change re-emits that
 * signal too. The destructor closes the cubit before the unique_ptr deletes it.
 */
#include "access_code_cubit_host.h"

#include "core/di/service_registry.h"
#include "core/localization/app_localizations.h"

AccessCodeCubitHost::AccessCodeCubitHost(QObject* parent)
    : QObject(parent)
    , m_cubit(ServiceRegistry::instance().create<AccessCodeCubit>()) {
    QJSEngine::setObjectOwnership(m_cubit.get(), QJSEngine::CppOwnership);
    connect(m_cubit.get(), &AccessCodeCubit::stateChanged, this,
            &AccessCodeCubitHost::successMessageChanged);
}

void AccessCodeCubitHost::setLanguage(const QString& language) {
    const SupportedLocale locale = SupportedLocales::fromStorage(language);
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    Q_EMIT languageChanged();
    Q_EMIT successMessageChanged();
}

QString AccessCodeCubitHost::successMessage() const {
    return successMessageFor(m_cubit->state(), m_locale);
}

QString AccessCodeCubitHost::successMessageFor(const AccessCodeState& state,
                                               SupportedLocale locale) {
    // Submitting, Error and the initial state all give an empty message.
    if (state.kind != AccessCodeStatus::Kind::Success) {
        return {};
    }
    const auto texts = AppLocalizations::forLocale(locale);
    if (!state.book) {
        return texts->text(QStringLiteral("accessCodeAdded"));
    }
    // The title, server text, is put in last, so it is never read as a placeholder.
    const QString title = state.book->displayTitle(SupportedLocales::name(locale));
    // Example: for a book titled Dune, the {title} placeholder becomes "Dune" with the quotes
    // included.
    return texts->text(QStringLiteral("accessCodeAddedTitled"))
        .replace(QStringLiteral("{title}"), QLatin1Char('"') + title + QLatin1Char('"'));
}

AccessCodeCubitHost::~AccessCodeCubitHost() {
    m_cubit->close();
}
