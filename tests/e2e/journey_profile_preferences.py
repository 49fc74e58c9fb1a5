"""Opens the profile, turns the theme dark and the language to Arabic from its dialogs, and sees
the whole application follow at once and after a restart."""
from e2e_session import Session, run, sign_in


def journey():
    with Session("profile_preferences") as s:
        sign_in(s, "mona", remember=True)
        s.press("tab", "Profile")

        s.press("button", "Theme: Light")
        s.find("dialog", "Choose your theme")
        s.press("button", "Dark, not selected")
        s.find("button", "Theme: Dark")

        s.press("button", "Language: English")
        s.find("dialog", "Choose your language")
        s.press("button", "العربية, not selected")
        # The whole application speaks Arabic at once: the rail and the profile's own rows.
        s.find("tab", "الملف الشخصي")
        s.find("button", "المظهر: داكن")

        # Both choices are kept for the next start.
        s.restart_app()
        s.press("tab", "الملف الشخصي")
        s.find("button", "اللغة: العربية")
        s.find("button", "المظهر: داكن")


run(journey)
