"""Signs in once online, then without the platform: the credentials kept on the device let the
user in, the home screen tells her she is offline once the machine loses its network, and the
downloaded book still opens."""
from e2e_session import Session, card_name, download, open_library, run, sign_in, sign_out

TITLE = "The Nile Adventure"


def journey():
    with Session("sign_in_offline", network=True) as s:
        sign_in(s, "mona", remember=False)
        open_library(s)
        download(s, TITLE)
        sign_out(s)

        # The machine keeps its network; only the platform is gone, so the sign-in cannot reach
        # it and the credentials kept on the device let her in.
        s.stop_server()
        sign_in(s, "mona", remember=False)
        s.find("text", "Welcome, Mona!")

        # The machine loses its network too: the application asks the platform, finds it gone
        # and says so on the home screen, where only downloaded books can be opened.
        s.network_down()
        s.find("alert", s.text("homeOfflineBanner"))
        open_library(s)
        s.press("button", card_name(s, TITLE, "bookDownloaded"))
        s.find("text", "Page 1 of 8", timeout=40)


run(journey)
