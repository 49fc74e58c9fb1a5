"""Downloads a book, reads it, leaves and reopens it at the same page (from the library, from
the home screen's continue-reading card and after a restart) and pages on."""
import re

from e2e_session import Session, download, open_library, run, sign_in

TITLE = "The Nile Adventure"


def journey():
    with Session("download_and_read") as s:
        sign_in(s, "mona", remember=True)
        open_library(s)
        s.find("button", "%s, Download" % TITLE)
        download(s, TITLE)

        s.press("button", "%s, Downloaded" % TITLE)
        s.find("text", "Page 1 of 8", timeout=40)
        s.press("button", "Next page")
        s.find("text", "Page 2 of 8")
        s.press("button", "Next page")
        s.find("text", "Page 3 of 8")
        s.press("button", "Previous page")
        s.find("text", "Page 2 of 8")

        # Leave and come back: the book opens where it was left.
        s.press("button", "Library")
        s.press("button", "%s, Downloaded" % TITLE)
        s.find("text", "Page 2 of 8", timeout=40)
        s.press("button", "Next page")
        s.find("text", "Page 3 of 8")
        s.press("button", "Library")

        # The home screen offers to continue it, at the same page.
        s.press("tab", "Home")
        s.press("button", "Continue reading %s" % TITLE)
        s.find("text", "Page 3 of 8", timeout=40)
        s.press("button", "Next page")
        s.find("text", "Page 4 of 8")
        s.press("button", "Library")

        # After a restart the remembered session opens it where it was left, too.
        s.restart_app()
        open_library(s)
        s.press("button", "%s, Downloaded" % TITLE)
        s.find("text", "Page 4 of 8", timeout=40)
        s.press("button", "Next page")
        s.find("text", "Page 5 of 8")

run(journey)
