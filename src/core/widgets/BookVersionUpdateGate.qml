import QtQuick
import Tallowmere.Kit

// Wraps the routed content, shown unchanged, and turns book-version events into toasts: a new
// version is downloading, or it exists but cannot be fetched and the saved copy stays.
Item {
    id: root

    objectName: "bookVersionUpdateGate"

    BookVersionUpdateNotice {
        id: notice
        onNotice: (kind, title) => {
            const text = notice.textFor(kind, title, Texts.locale)
            if (kind === BookVersionUpdateNotice.Updating)
                Toasts.showSuccess(text)
            else
                Toasts.showError(text)
        }
    }
}
