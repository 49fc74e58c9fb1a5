import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Country, city, zone and school, each enabled once the level before it is chosen. The owner
// holds the chosen ids and the LocationsCubit; each field reports a choice (or a cleared choice,
// as null) and a Retry, and the owner decides what they change.
ColumnLayout {
    id: root

    // The four levels of LocationsState.
    property var countries
    property var cities
    property var zones
    property var schools
    property var countryId: null
    property var cityId: null
    property var zoneId: null
    property var schoolId: null

    signal countrySelected(var option)
    signal citySelected(var option)
    signal zoneSelected(var option)
    signal schoolSelected(var option)
    signal countryRetry()
    signal cityRetry()
    signal zoneRetry()
    signal schoolRetry()

    readonly property bool hasCountry: root.countryId !== null && root.countryId !== undefined
    readonly property bool hasCity: root.cityId !== null && root.cityId !== undefined
    readonly property bool hasZone: root.zoneId !== null && root.zoneId !== undefined

    spacing: Theme.spacing.lg

    LocationDropdownField {
        objectName: "countryField"
        Layout.fillWidth: true
        label: Texts.s.locationsCountryLabel
        hint: Texts.s.locationsCountryHint
        level: root.countries
        selectedId: root.countryId
        fieldEnabled: true
        onSelected: option => root.countrySelected(option)
        onRetryRequested: root.countryRetry()
    }
    LocationDropdownField {
        objectName: "cityField"
        Layout.fillWidth: true
        searchable: true
        label: Texts.s.locationsCityLabel
        hint: Texts.s.locationsCityHint
        level: root.cities
        selectedId: root.cityId
        fieldEnabled: root.hasCountry
        onSelected: option => root.citySelected(option)
        onRetryRequested: root.cityRetry()
    }
    LocationDropdownField {
        objectName: "zoneField"
        Layout.fillWidth: true
        searchable: true
        label: Texts.s.locationsZoneLabel
        hint: Texts.s.locationsZoneHint
        level: root.zones
        selectedId: root.hasCity ? root.zoneId : null
        fieldEnabled: root.hasCity
        onSelected: option => root.zoneSelected(option)
        onRetryRequested: root.zoneRetry()
    }
    LocationDropdownField {
        objectName: "schoolField"
        Layout.fillWidth: true
        searchable: true
        label: Texts.s.locationsSchoolLabel
        hint: Texts.s.locationsSchoolHint
        level: root.schools
        selectedId: root.hasZone ? root.schoolId : null
        fieldEnabled: root.hasZone
        onSelected: option => root.schoolSelected(option)
        onRetryRequested: root.schoolRetry()
    }
}
