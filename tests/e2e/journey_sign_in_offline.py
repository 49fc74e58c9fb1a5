"""Signs in once online, then without the platform: the credentials kept on the device let the
user in, and the downloaded book still opens."""
from e2e_session import Session, download, open_library, run, sign_in, sign_out

TITLE = "The Nile Adventure"


def journey():
    with Session("sign_in_offline") as s:
        sign_in(s, "mona", remember=False)
        open_library(s)
        download(s, TITLE)
        sign_out(s)

        # The machine keeps its network; only the platform is gone, so the sign-in cannot reach
        # it and the credentials kept on the device let her in.
        s.stop_server()
        sign_in(s, "mona", remember=False)
        s.find("text", "Welcome, Mona!")
        open_library(s)
        s.press("button", "%s, Downloaded" % TITLE)
        s.find("text", "Page 1 of 8", timeout=40)


run(journey)
