"""Signs in online with a remembered session, comes back to it after a restart, signs out."""
import re

from e2e_session import Session, run, sign_in, sign_out


def journey():
    with Session("sign_in_online") as s:
        s.find("button", "Continue as Teacher")
        # A wrong password is told as an alert, and the form stays.
        s.press("button", "Continue as Student")
        s.type_into("Email or Username", "mona.adel")
        s.type_into("Password", "not-her-password")
        # What was typed stays on the screen's side: a screen reader hears only how much.
        s.check_hidden("Password", "not-her-password")
        s.press("button", "Sign in")
        s.find("alert", "The email or password is incorrect.")
        s.press("button", "Back")

        sign_in(s, "mona", remember=True)
        s.find("text", re.compile(r"^Welcome.*Mona"))
        # The remembered session opens the home screen at the next start.
        s.restart_app()
        s.find("tab", "Home")
        sign_out(s)
        # Signed out for good: the next start asks again.
        s.restart_app()
        s.find("button", "Continue as Student")


run(journey)
