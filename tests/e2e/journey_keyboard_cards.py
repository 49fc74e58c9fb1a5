"""Moves between book cards with the arrow keys and reaches a card's own button with Tab; Enter
starts the download of the card that has the focus."""
from e2e_session import Session, open_library, run, sign_in


def journey():
    with Session("keyboard_cards") as s:
        sign_in(s, "mona", remember=False)
        open_library(s)
        s.focus("button", "The Nile Adventure, Download")
        s.key("Right")
        s.wait_focused("button", "Numbers Around Us, Download")
        s.key("Left")
        s.wait_focused("button", "The Nile Adventure, Download")
        s.key("Right")
        s.wait_focused("button", "Numbers Around Us, Download")
        s.key("Tab")
        s.wait_focused("button", "Download: Numbers Around Us")
        s.key("Return")
        s.find("button", "Numbers Around Us, Downloaded", timeout=60)


run(journey)
