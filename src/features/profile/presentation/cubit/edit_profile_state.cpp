/*
 * Builds the form's opening state from an account. Texts and place ids are copied, with name and
 * e-mail left untrimmed. The user name is trimmed and loses one leading @, and absent place names
 * become empty strings.
 */
#include "features/profile/presentation/cubit/edit_profile_state.h"

EditProfileState EditProfileState::fromAccount(const UserAccountEntity& account) {
    EditProfileState state;
    state.name = account.fullName;
    state.username = account.username.trimmed();
    if (state.username.startsWith(QLatin1Char('@'))) {
        state.username.remove(0, 1);
    }
    state.email = account.email;
    state.countryId = account.countryId;
    state.countryName = account.country.value_or(QString());
    state.cityId = account.cityId;
    state.cityName = account.city.value_or(QString());
    state.zoneId = account.zoneId;
    state.zoneName = account.region.value_or(QString());
    state.schoolId = account.schoolId;
    state.schoolName = account.school;
    return state;
}
