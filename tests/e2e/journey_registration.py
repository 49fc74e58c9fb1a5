"""Registers a new student through the five steps and the mailed code, then lands signed in."""
from e2e_session import Session, choose, run


def journey():
    with Session("registration") as s:
        s.press("button", "Continue as Student")
        s.press("link", "Create an account")
        # Step 1: who.
        s.type_into("Full name", "Laila Samir")
        s.type_into("Username", "laila.samir")
        s.type_into("Email", "laila@tallowmere.test")
        s.press("button", "Continue")
        # Step 2: where.
        choose(s, "Country", "Egypt")
        choose(s, "City", "Cairo")
        choose(s, "Zone", "Nasr City")
        choose(s, "School", "Nile Valley School")
        s.press("button", "Continue")
        # Step 3: the access code that unlocks her first book.
        s.type_into("Book access code", "TMB-REG1-0001")
        s.press("button", "Continue")
        # Step 4: the password.
        s.type_into("Password", "Laila@12345")
        s.type_into("Confirm password", "Laila@12345")
        s.press("button", "Continue")
        # Step 5: review and agree.
        s.find("text", "Name: Laila Samir")
        s.press("checkbox", "I agree to the Tallowmere Books terms of use.")
        s.press("button", "Submit")
        # The mailed code activates the account.
        s.type_into("Verification code", "246810")
        s.press("button", "Verify code")
        s.press("button", "Go to My Library")
        # Signed in, with the book her access code unlocked.
        s.find("text", "Welcome, Laila!")
        s.find("button", "The Nile Adventure, Download")


run(journey)
