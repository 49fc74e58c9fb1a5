import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Step 2: the location cascade. Its own LocationsCubit lives while the step is shown: started
// with the levels already chosen (lists come from the cache when loaded before) and closed when
// the step is left.
ColumnLayout {
    id: root

    required property var registrationState
    required property var registrationCubit
    readonly property var locations: root.locationsCubit.state
    readonly property var locationsCubit: locationsHost.cubit

    LocationsCubitHost {
        id: locationsHost
    }

    spacing: Theme.spacing.lg

    Component.onCompleted: {
        root.locationsCubit.start(root.registrationState.countryId,
                                  root.registrationState.cityId, root.registrationState.zoneId)
    }

    LocationCascadeFields {
        id: cascade
        Layout.fillWidth: true
        countries: root.locations ? root.locations.countries : undefined
        cities: root.locations ? root.locations.cities : undefined
        zones: root.locations ? root.locations.zones : undefined
        schools: root.locations ? root.locations.schools : undefined
        countryId: root.registrationState.countryId
        cityId: root.registrationState.cityId
        zoneId: root.registrationState.zoneId
        schoolId: root.registrationState.schoolId

        onCountrySelected: option => {
            root.registrationCubit.chooseCountry(option)
            root.locationsCubit.chooseCountry(option ? option.value : null)
        }
        onCitySelected: option => {
            root.registrationCubit.chooseCity(option)
            root.locationsCubit.chooseCity(option ? option.value : null)
        }
        onZoneSelected: option => {
            root.registrationCubit.chooseZone(option)
            root.locationsCubit.chooseZone(option ? option.value : null)
        }
        onSchoolSelected: option => root.registrationCubit.chooseSchool(option)
        onCountryRetry: root.locationsCubit.reloadCountries()
        onCityRetry: {
            if (cascade.hasCountry)
                root.locationsCubit.chooseCountry(cascade.countryId)
        }
        onZoneRetry: {
            if (cascade.hasCity)
                root.locationsCubit.chooseCity(cascade.cityId)
        }
        onSchoolRetry: {
            if (cascade.hasZone)
                root.locationsCubit.chooseZone(cascade.zoneId)
        }
    }
}
