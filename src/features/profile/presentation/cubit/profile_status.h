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

// How one field of "About you" shows its value.
enum class FieldKind {
    Loading,     // a skeleton bar while the name is looked up
    NotProvided, // "<label> not provided"
    NotFound,    // "<label> information not found"
    LoadFailed,  // "Could not load <label> information" with "Retry"
    Resolved,    // the value itself
};
Q_ENUM_NS(FieldKind)

// The steps of an edit.
enum class EditStatus {
    Editing,    // the form takes input
    Submitting, // one request is on its way; the form is locked
    Success,    // saved; the screen leaves
};
Q_ENUM_NS(EditStatus)

} // namespace ProfileStatus
