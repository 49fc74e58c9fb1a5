"""Reads a book in Arabic, as a user who chose Arabic before: signs in, downloads a book from the
library, opens it, pages on and back, returns to the library and signs out. Every control is found
by the Arabic name the application's own texts give it, and every screen passed is checked for
controls without a name."""
import re

from e2e_session import Session, card_name, download, open_library, run, sign_in, sign_out

ARABIC_DIGITS = str.maketrans("0123456789", "٠١٢٣٤٥٦٧٨٩")


def page_label(s, current, total):
    """The reader's page label, its numbers in Arabic-Indic digits as everywhere else in Arabic."""
    pattern = re.escape(s.text("readerPageOfTotal"))
    for name, value in (("current", current), ("total", total)):
        pattern = pattern.replace(re.escape("{%s}" % name), str(value).translate(ARABIC_DIGITS))
    return re.compile("^%s$" % pattern)


def journey():
    with Session("arabic_reading", language="ar") as s:
        title = s.book_title("The Nile Adventure")
        sign_in(s, "mona", remember=False)
        open_library(s)
        s.find("button", card_name(s, title, "bookDownload"))
        download(s, title)

        s.press("button", card_name(s, title, "bookDownloaded"))
        s.find("text", page_label(s, 1, 8), timeout=40)
        s.press("button", s.text("readerNextPage"))
        s.find("text", page_label(s, 2, 8))
        s.press("button", s.text("readerNextPage"))
        s.find("text", page_label(s, 3, 8))
        s.press("button", s.text("readerPreviousPage"))
        s.find("text", page_label(s, 2, 8))

        s.press("button", s.text("readerLibrary"))
        s.find("button", card_name(s, title, "bookDownloaded"))
        sign_out(s)


run(journey)
