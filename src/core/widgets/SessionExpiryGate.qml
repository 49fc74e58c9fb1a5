import QtQuick
import Tallowmere.Kit

// Wraps the routed content, shown unchanged, and tells the user once per expiry that the session
// has ended. The router has already moved to the welcome screen by then; the gate never navigates.
Item {
    id: root

    objectName: "sessionExpiryGate"

    SessionExpiryNotice {
        onExpired: Toasts.showError(Texts.t("errorSessionExpired"))
    }
}
