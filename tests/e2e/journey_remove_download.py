"""Removes a downloaded book from the device: cancel keeps it, confirm removes it."""
from e2e_session import Session, download, open_library, run, sign_in

TITLE = "Numbers Around Us"


def journey():
    with Session("remove_download") as s:
        sign_in(s, "mona", remember=False)
        open_library(s)
        download(s, TITLE)
        s.press("button", "Delete download: %s" % TITLE)
        s.find("dialog", "Remove this book from your device?")
        s.press("button", "Cancel")
        s.find("button", "%s, Downloaded" % TITLE)
        s.press("button", "Delete download: %s" % TITLE)
        s.press("button", "Remove download")
        s.find("button", "%s, Download" % TITLE)
        s.gone("button", "Delete download: %s" % TITLE)


run(journey)
