/*
 * Builds everything the profile screen draws. It owns a `ProfileCubit` and a `ProfileAvatarCubit`,
 * follows the shared theme and locale cubits, and turns their states into ready-made texts, kinds
 * and row maps for QML. Profile changes flow through `takeState`, which reloads the avatar and
 * rebuilds the "About you" rows. Theme and locale changes only re-emit `preferencesChanged`, since
 * those properties are computed on read. Texts are resolved in `m_locale`, which is set through
 * the `language` property and is separate from the locale cubit. The installed version is read
 * once, asynchronously, and sign-out runs as a tracked task that ends with `signedOut`.
 */
#include "features/profile/presentation/cubit/profile_cubit_host.h"

#include "core/cubit/locale_cubit.h"
#include "core/cubit/theme_cubit.h"
#include "core/di/service_registry.h"
#include "core/localization/app_localizations.h"
#include "core/services/app_info_service.h"
#include "core/utils/fire_and_forget.h"

#include <QJSEngine>
#include <QPointer>
#include <QVariantMap>

namespace {

const QString tag = QStringLiteral("PROFILE/screen");

// Converts the domain kind to the enum QML compares against. The return after the switch covers
// values outside the listed cases.
ProfileStatus::FieldKind fieldKind(ProfileFieldValue::Kind kind) {
    switch (kind) {
    case ProfileFieldValue::Kind::loading:
        return ProfileStatus::FieldKind::FieldLoading;
    case ProfileFieldValue::Kind::notProvided:
        return ProfileStatus::FieldKind::FieldNotProvided;
    case ProfileFieldValue::Kind::notFound:
        return ProfileStatus::FieldKind::FieldNotFound;
    case ProfileFieldValue::Kind::loadFailed:
        return ProfileStatus::FieldKind::FieldLoadFailed;
    case ProfileFieldValue::Kind::resolved:
        return ProfileStatus::FieldKind::FieldResolved;
    }
    return ProfileStatus::FieldKind::FieldLoading;
}

} // namespace

// Each screen gets fresh state holders from the registry, while theme, locale and app info are
// shared instances.
ProfileCubitHost::ProfileCubitHost(QObject* parent)
    : ProfileCubitHost(ServiceRegistry::instance().create<ProfileCubit>(),
                       ServiceRegistry::instance().create<ProfileAvatarCubit>(),
                       ServiceRegistry::instance().get<ThemeCubit>(),
                       ServiceRegistry::instance().get<LocaleCubit>(),
                       ServiceRegistry::instance().get<AppInfoService>(), parent) {}

ProfileCubitHost::ProfileCubitHost(std::unique_ptr<ProfileCubit> cubit,
                                   std::unique_ptr<ProfileAvatarCubit> avatar,
                                   std::shared_ptr<ThemeCubit> theme,
                                   std::shared_ptr<LocaleCubit> locale,
                                   std::shared_ptr<AppInfoService> appInfo, QObject* parent)
    : QObject(parent)
    , m_cubit(std::move(cubit))
    , m_avatar(std::move(avatar))
    , m_theme(std::move(theme))
    , m_localeCubit(std::move(locale)) {
    // The cubit is exposed to QML through the `cubit` property but owned by `m_cubit`. This
    // ownership setting keeps the JavaScript engine from deleting it.
    QJSEngine::setObjectOwnership(m_cubit.get(), QJSEngine::CppOwnership);
    connect(m_cubit.get(), &ProfileCubit::stateChanged, this, &ProfileCubitHost::takeState);
    connect(m_avatar.get(), &ProfileAvatarCubit::stateChanged, this,
            &ProfileCubitHost::avatarChanged);
    connect(m_theme.get(), &ThemeCubit::stateChanged, this, &ProfileCubitHost::preferencesChanged);
    connect(m_localeCubit.get(), &LocaleCubit::stateChanged, this,
            &ProfileCubitHost::preferencesChanged);
    // Fills `aboutFields` and loads the avatar from the cubit's initial state, before any change
    // signal arrives.
    takeState();

    // Read once, when the screen is made.
    fireAndForget(
        [](QPointer<ProfileCubitHost> self, std::shared_ptr<AppInfoService> info) -> QCoro::Task<> {
            auto reading = info->installedVersion();
            // An empty or blank result leaves `m_version` empty, so `version()` keeps showing the
            // "unknown" text.
            const QString version = (co_await std::move(reading)).trimmed();
            // The `QPointer` is null if the screen was destroyed before the read finished; nothing
            // is written then.
            if (self && !version.isEmpty()) {
                self->m_version = version;
                Q_EMIT self->versionChanged();
            }
        }(QPointer<ProfileCubitHost>(this), std::move(appInfo)),
        tag, QStringLiteral("Reading the installed version"));
}

ProfileCubitHost::~ProfileCubitHost() {
    // Closes the cubit before the members are torn down, so answers arriving during destruction
    // publish nothing.
    m_cubit->close();
}

QString ProfileCubitHost::text(const QString& key) const {
    // Uses the screen's own `m_locale`, so every text follows the `language` property rather than
    // the locale cubit.
    return AppLocalizations::forLocale(m_locale)->text(key);
}

void ProfileCubitHost::setLanguage(const QString& language) {
    const SupportedLocale locale = SupportedLocales::fromStorage(language);
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    // Every property that holds translated text is re-announced: field labels, avatar accessible
    // names, theme and language names, and the "unknown" version text.
    rebuildAboutFields();
    Q_EMIT languageChanged();
    Q_EMIT avatarChanged();
    Q_EMIT preferencesChanged();
    Q_EMIT versionChanged();
}

void ProfileCubitHost::takeState() {
    const ProfileState& state = m_cubit->state();
    // Every new profile (place names included) loads the avatar of its role again.
    if (state.isSuccess()) {
        m_avatar->load(state.profile.role);
    }
    // Runs on every cubit state change, so each resolved place name rebuilds the whole list. The
    // list only signals if it differs from the previous one.
    rebuildAboutFields();
    Q_EMIT profileChanged();
}

QString ProfileCubitHost::fieldText(const QString& label, const ProfileFieldValue& value,
                                    SupportedLocale locale) {
    const auto texts = AppLocalizations::forLocale(locale);
    // Fills the `{label}` placeholder of a localized template with the given label.
    const auto withLabel = [&](const char* key, const QString& shownLabel) {
        return texts->text(QLatin1String(key)).replace(QStringLiteral("{label}"), shownLabel);
    };
    switch (value.kind) {
    case ProfileFieldValue::Kind::resolved:
        return value.name.resolve(locale);
    case ProfileFieldValue::Kind::notProvided:
        return withLabel("profileNotProvided", label);
    case ProfileFieldValue::Kind::notFound:
        return withLabel("profileNotFound", label);
    case ProfileFieldValue::Kind::loadFailed:
        // The label is lowercased here only. For example, a failed city with label "City" fills
        // `{label}` with "city".
        return withLabel("profileLoadFailed", label.toLower());
    case ProfileFieldValue::Kind::loading:
        // Loading shows no text; the `FieldLoading` kind tells QML to draw its placeholder
        // instead.
        return {};
    }
    return {};
}

void ProfileCubitHost::rebuildAboutFields() {
    const ProfileState& state = m_cubit->state();
    QVariantList fields;
    // Appends one row {name, label, text, kind, field}. `field` is the place to retry, or -1 for a
    // row with nothing to retry.
    const auto add = [&](const QString& name, const QString& labelKey,
                         const ProfileFieldValue& value, int retryField) {
        const QString label = text(labelKey);
        QVariantMap field;
        field.insert(QStringLiteral("name"), name);
        field.insert(QStringLiteral("label"), label);
        field.insert(QStringLiteral("text"), fieldText(label, value, m_locale));
        field.insert(QStringLiteral("kind"), int(fieldKind(value.kind)));
        field.insert(QStringLiteral("field"), retryField);
        fields.append(field);
    };
    // A blank email counts as not provided rather than showing an empty value.
    const QString email = state.profile.email.trimmed();
    add(QStringLiteral("email"), QStringLiteral("profileEmail"),
        email.isEmpty() ? ProfileFieldValue::notProvided()
                        : ProfileFieldValue::resolved({email, email}),
        -1);
    const QString role = UserRoles::label(state.profile.role, m_locale);
    add(QStringLiteral("accountType"), QStringLiteral("profileAccountType"),
        ProfileFieldValue::resolved({role, role}), -1);
    const auto place = [&](const QString& name, const QString& labelKey,
                           ProfileLocationField field) {
        add(name, labelKey, state.location.value(field), int(field));
    };
    // Place rows come in this order: school, city, zone, country. Each row carries its field as an
    // int so QML can pass it back to `retry`.
    place(QStringLiteral("school"), QStringLiteral("profileSchool"), ProfileLocationField::school);
    place(QStringLiteral("city"), QStringLiteral("profileCity"), ProfileLocationField::city);
    place(QStringLiteral("zone"), QStringLiteral("profileZone"), ProfileLocationField::zone);
    place(QStringLiteral("country"), QStringLiteral("profileCountry"),
          ProfileLocationField::country);
    // The comparison skips the signal when a state change leaves every row as it was, such as a
    // reload returning the same data.
    if (fields != m_aboutFields) {
        m_aboutFields = fields;
        Q_EMIT aboutFieldsChanged();
    }
}

QUrl ProfileCubitHost::avatarUrl(const QString& assetPath) {
    // Asset paths are relative to this fixed resource prefix; an empty path yields the prefix
    // alone.
    return QUrl(QStringLiteral("qrc:/qt/qml/Tallowmere/Kit/") + assetPath);
}

QUrl ProfileCubitHost::avatarSource() const {
    return avatarUrl(m_avatar->state().selected().assetPath);
}

QVariantList ProfileCubitHost::avatarOptions() const {
    const ProfileAvatarState& state = m_avatar->state();
    // `selected()` falls back to the first option, so an unknown stored id still marks exactly one
    // row, provided the ids are distinct.
    const QString selectedId = state.selected().id;
    QVariantList options;
    int number = 0;
    for (const ProfileAvatarOption& option : state.options()) {
        // Counted from 1, so the first picture fills `{number}` with "1".
        ++number;
        const bool selected = option.id == selectedId;
        QVariantMap row;
        row.insert(QStringLiteral("id"), option.id);
        row.insert(QStringLiteral("source"), avatarUrl(option.assetPath));
        row.insert(QStringLiteral("selected"), selected);
        row.insert(QStringLiteral("accessibleName"),
                   text(QStringLiteral("profileAvatarOption"))
                       .replace(QStringLiteral("{number}"), QString::number(number)));
        options.append(row);
    }
    return options;
}

bool ProfileCubitHost::dark() const {
    return m_theme->state().dark();
}

QString ProfileCubitHost::themeName() const {
    return text(dark() ? QStringLiteral("profileThemeDark") : QStringLiteral("profileThemeLight"));
}

QString ProfileCubitHost::languageName() const {
    // Each language is named in its own language, whatever the interface shows.
    return m_localeCubit->state().locale == SupportedLocale::ar
               ? text(QStringLiteral("profileLanguageArabic"))
               : text(QStringLiteral("profileLanguageEnglish"));
}

QString ProfileCubitHost::optionName(const QString& name, bool selected) const {
    return text(selected ? QStringLiteral("profileOptionSelected")
                         : QStringLiteral("profileOptionNotSelected"))
        .replace(QStringLiteral("{name}"), name);
}

QVariantList ProfileCubitHost::themeOptions() const {
    QVariantList rows;
    // Light comes first, then dark. A row is selected when it matches the theme cubit's current
    // state.
    for (const bool rowDark : {false, true}) {
        const QString name = text(rowDark ? QStringLiteral("profileThemeDark")
                                          : QStringLiteral("profileThemeLight"));
        const bool selected = rowDark == dark();
        rows.append(QVariantMap{
            {QStringLiteral("value"), rowDark ? QStringLiteral("dark") : QStringLiteral("light")},
            {QStringLiteral("name"), name},
            {QStringLiteral("iconName"),
             rowDark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode")},
            {QStringLiteral("selected"), selected},
            {QStringLiteral("accessibleName"), optionName(name, selected)}});
    }
    return rows;
}

QVariantList ProfileCubitHost::languageOptions() const {
    QVariantList rows;
    const SupportedLocale current = m_localeCubit->state().locale;
    // Each row's value comes from `SupportedLocales::name`, and `chooseLanguage` passes that value
    // straight to the locale cubit.
    for (const SupportedLocale locale : {SupportedLocale::en, SupportedLocale::ar}) {
        const QString name =
            text(locale == SupportedLocale::ar ? QStringLiteral("profileLanguageArabic")
                                               : QStringLiteral("profileLanguageEnglish"));
        const bool selected = locale == current;
        rows.append(QVariantMap{{QStringLiteral("value"), SupportedLocales::name(locale)},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("iconName"), QStringLiteral("translate")},
                                {QStringLiteral("selected"), selected},
                                {QStringLiteral("accessibleName"), optionName(name, selected)}});
    }
    return rows;
}

void ProfileCubitHost::retry(int field) {
    // Out-of-range fields, including -1, are dropped by `startRetry`.
    m_cubit->startRetry(field);
}

void ProfileCubitHost::chooseAvatar(const QString& id) {
    // Only ids in the current role's options reach `select`, which checks role and duplicates
    // again itself.
    for (const ProfileAvatarOption& option : m_avatar->state().options()) {
        if (option.id == id) {
            fireAndForget(m_avatar->select(option), tag, QStringLiteral("Saving the avatar"));
            return;
        }
    }
}

void ProfileCubitHost::chooseTheme(const QString& value) {
    // Any other string is ignored rather than treated as light.
    if (value == QLatin1String("dark") || value == QLatin1String("light")) {
        m_theme->setDark(value == QLatin1String("dark"));
    }
}

void ProfileCubitHost::chooseLanguage(const QString& name) {
    // Validation of the name is left to the locale cubit.
    m_localeCubit->setLocaleName(name);
}

void ProfileCubitHost::signOut() {
    // Repeated taps while a sign-out is running do nothing.
    if (m_signingOut) {
        return;
    }
    m_signingOut = true;
    Q_EMIT signingOutChanged();
    fireAndForget(
        [](QPointer<ProfileCubitHost> self, QCoro::Task<> running) -> QCoro::Task<> {
            co_await std::move(running);
            if (self) {
                self->m_signingOut = false;
                Q_EMIT self->signingOutChanged();
                // `signingOut` is reset before `signedOut` is emitted, so a handler of `signedOut`
                // already sees false.
                Q_EMIT self->signedOut();
            }
        }(QPointer<ProfileCubitHost>(this), m_cubit->logout()),
        tag, QStringLiteral("Signing out"));
}
