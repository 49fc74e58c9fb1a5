#pragma once

// What a successful sign-in could keep on this device. Either part may fail while the sign-in
// itself succeeded; the user is told, and stays signed in for this run.
struct SignInStorageStatus {
    // False when "Remember me" was asked for but the stores refused the session.
    bool sessionSaved = true;
    // False when the credentials for offline sign-in could not be saved.
    bool offlineCredentialsSaved = true;

    bool operator==(const SignInStorageStatus&) const = default;
};
