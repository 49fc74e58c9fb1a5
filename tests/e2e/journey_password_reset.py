"""Resets a forgotten password with the mailed code, then signs in with the new one."""
from e2e_session import Session, run, sign_in

NEW_PASSWORD = "Omar@67890"


def journey():
    with Session("password_reset") as s:
        s.press("button", "Continue as Student")
        s.press("link", "Forgot password?")
        s.type_into("Email", "omar@tallowmere.test")
        s.press("button", "Send reset code")
        s.type_into("Verification code", "246810")
        s.press("button", "Verify code")
        s.type_into("New password", NEW_PASSWORD)
        s.type_into("Confirm password", "Omar@00000")
        s.find("alert", "Passwords do not match.")
        s.type_into("Confirm password", NEW_PASSWORD)
        s.press("button", "Reset password")
        s.find("alert", "Your password has been reset. Please sign in.")
        # Back on the sign-in form: the old password no longer works, the new one does.
        s.type_into("Email or Username", "omar.hassan")
        s.type_into("Password", "Omar@12345")
        s.press("button", "Sign in")
        s.find("alert", "The email or password is incorrect.")
        s.type_into("Password", NEW_PASSWORD)
        s.press("button", "Sign in")
        s.find("tab", "Home")


run(journey)
