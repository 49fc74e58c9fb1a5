#pragma once

#include <QObject>
#include <QQmlEngine>

// The enumerations of the profile screens' states, named from QML as ProfileStatus.Success and
// so on.
namespace ProfileStatus {
Q_NAMESPACE
QML_NAMED_ELEMENT(ProfileStatus)

enum class Kind {
    Loading,         // initial; the profile is being read
    Success,         // the profile is shown; place names fill in as they resolve
    Unauthenticated, // nobody is signed in
    MissingData,     // a session exists but its account is not available
    Error,           // any other failure
};
Q_ENUM_NS(Kind)

// How one field of "About you" shows its value (QML names them unscoped, hence the prefix).
enum class FieldKind {
    FieldLoading,     // a skeleton bar while the name is looked up
    FieldNotProvided, // "<label> not provided"
    FieldNotFound,    // "<label> information not found"
    FieldLoadFailed,  // "Could not load <label> information" with "Retry"
    FieldResolved,    // the value itself
};
Q_ENUM_NS(FieldKind)

} // namespace ProfileStatus

// The steps of an edit, named from QML as EditProfileStatus.Submitting and so on.
namespace EditProfileStatus {
Q_NAMESPACE
QML_NAMED_ELEMENT(EditProfileStatus)

enum class Kind {
    Editing,    // the form takes input
    Submitting, // one request is on its way; the form is locked
    Success,    // saved; the screen leaves
};
Q_ENUM_NS(Kind)

} // namespace EditProfileStatus
