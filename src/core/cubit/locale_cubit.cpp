/*
 * Holds the application's language for QML. The constructor reads the saved choice once, and
 * setLocale swaps the state and signals before it awaits the save, so the screen changes at once.
 * QML reaches the registry's single instance through create.
 */
#include "core/cubit/locale_cubit.h"

#include "core/di/service_registry.h"

LocaleCubit::LocaleCubit(std::shared_ptr<LocalePreferenceRepository> repository, QObject* parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_state{m_repository->load()} {}

LocaleCubit* LocaleCubit::create(QQmlEngine*, QJSEngine*) {
    auto cubit = ServiceRegistry::instance().get<LocaleCubit>();
    QJSEngine::setObjectOwnership(cubit.get(), QJSEngine::CppOwnership);
    return cubit.get();
}

QCoro::Task<> LocaleCubit::setLocale(SupportedLocale locale) {
    if (locale == m_state.locale) {
        co_return;
    }
    m_state = LocaleState{locale};
    Q_EMIT stateChanged();
    // Copying the shared pointer keeps the repository alive across the suspension even if the
    // cubit is destroyed before the save ends.
    auto repository = m_repository;
    co_await repository->save(locale);
}

void LocaleCubit::setLocaleName(const QString& name) {
    setLocale(SupportedLocales::fromStorage(name));
}
