/*
 * Holds the light or dark theme for QML. The constructor reads the saved preference once, and
 * setTheme replaces the state and signals before awaiting the save. create hands QML the
 * registry's instance, which C++ keeps owning.
 */
#include "core/cubit/theme_cubit.h"

#include "core/di/service_registry.h"

ThemeCubit::ThemeCubit(std::shared_ptr<ThemePreferenceRepository> repository, QObject* parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_state{m_repository->load()} {}

ThemeCubit* ThemeCubit::create(QQmlEngine*, QJSEngine*) {
    auto cubit = ServiceRegistry::instance().get<ThemeCubit>();
    QJSEngine::setObjectOwnership(cubit.get(), QJSEngine::CppOwnership);
    return cubit.get();
}

QCoro::Task<> ThemeCubit::setTheme(AppThemePreference preference) {
    if (preference == m_state.preference) {
        co_return;
    }
    m_state = ThemeState{preference};
    Q_EMIT stateChanged();
    // A local copy keeps the repository alive through the awaited save, even if the cubit goes
    // away first.
    auto repository = m_repository;
    co_await repository->save(preference);
}

void ThemeCubit::setDark(bool dark) {
    // The returned task is discarded, so nothing here waits for the save.
    setTheme(dark ? AppThemePreference::dark : AppThemePreference::light);
}
