"""Unlocks a book with an access code: a wrong code is told, a good one adds the book."""
from e2e_session import Session, open_library, run, sign_in


def journey():
    with Session("redeem_code") as s:
        sign_in(s, "mona", remember=False)
        open_library(s)
        s.press("button", "Add a book code")
        s.type_into("Access code", "TMB-USED-0000")
        s.press("button", "Unlock book")
        s.find("alert", "This access code has already been used.")
        s.type_into("Access code", "TMB-ENGL-5555")
        s.press("button", "Unlock book")
        s.find("alert", '"English Words Every Day" added to your library!')
        s.scroll_to("button", "English Words Every Day, Download")


run(journey)
