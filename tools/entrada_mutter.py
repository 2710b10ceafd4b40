#!/usr/bin/python3
"""Input and pictures through mutter's own D-Bus interfaces, for walking the
programs by hand under a headless mutter (no X tools needed on Wayland).

  entrada_mutter.py servir SOCKET        keeps one RemoteDesktop session open
                                         and takes commands on SOCKET
  entrada_mutter.py SOCKET COMMAND...    sends one command and waits (at most
                                         10 s) for its answer

Commands:
  teclas NAME...     press and release each keysym (Return, Escape, Tab,
                     super+d, alt+Tab, ctrl+a: modifiers joined by '+')
  texto TEXT         type TEXT, one keysym per character
  mover DX DY        relative pointer motion
  ir X Y             to X,Y on the monitor: far to the top left corner, then
                     relative motion (the pointer's acceleration is off for
                     the virtual pointer, so this lands where asked)
  clicar [BUTTON]    press and release a button (1 left, 3 right)
  duplo              two left clicks

  entrada_mutter.py foto FILE.png        a picture of the first monitor
                                         through a ScreenCast stream of its
                                         own, PipeWire and gst-launch-1.0 (a
                                         reader that joins a stream kept open
                                         gets its last frame, which can be
                                         long gone from the screen)

Run it inside the D-Bus session of the compositor (dbus-run-session), with
PipeWire running there for the pictures, and start the server before the
program to walk: it gives the seat its keyboard and pointer at once. Its
session ends with it; a new one is a new keyboard, which a running Wayland
client only gets when its focus changes. For example:

  dbus-run-session -- sh -c 'pipewire & sleep 0.5; wireplumber &
    mutter --headless --wayland --virtual-monitor 1366x768 --wayland-display w0 &
    sleep 3; tools/entrada_mutter.py servir /tmp/rd.sock & ...'

then, in that session, with WAYLAND_DISPLAY=w0 (or DISPLAY=:0 and
XAUTHORITY=$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.* for Xwayland):
QT_QPA_PLATFORM=wayland build/bin/Veltramond, tools/entrada_mutter.py
/tmp/rd.sock texto abc, tools/entrada_mutter.py foto /tmp/a.png. Needs
python3-dbus, python3-gi, pipewire, wireplumber, gstreamer1.0-pipewire and
gstreamer1.0-tools. Xwayland's root window cannot be read with
`import -window root` there (rootless): the ScreenCast picture shows both.
"""
import os
import socket
import sys

BTN = {1: 0x110, 2: 0x112, 3: 0x111}  # BTN_LEFT, BTN_MIDDLE, BTN_RIGHT
NOMES = {
    "return": 0xFF0D, "enter": 0xFF0D, "escape": 0xFF1B, "tab": 0xFF09,
    "backspace": 0xFF08, "delete": 0xFFFF, "space": 0x20, "left": 0xFF51,
    "up": 0xFF52, "right": 0xFF53, "down": 0xFF54, "home": 0xFF50,
    "end": 0xFF57, "f1": 0xFFBE, "f4": 0xFFC1, "f11": 0xFFC8,
    "shift": 0xFFE1, "ctrl": 0xFFE3, "alt": 0xFFE9, "super": 0xFFEB,
}


def keysym(nome):
    n = nome.lower()
    if n in NOMES:
        return NOMES[n]
    if len(nome) == 1:
        c = ord(nome)
        return c if c < 0x100 else 0x1000000 + c
    raise ValueError(nome)


def servir(caminho):
    import dbus
    import dbus.mainloop.glib
    from gi.repository import GLib

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    rd = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop",
                                       "/org/gnome/Mutter/RemoteDesktop"),
                        "org.gnome.Mutter.RemoteDesktop")
    rd_path = rd.CreateSession()
    sessao = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", rd_path), "org.gnome.Mutter.RemoteDesktop.Session")
    conector, largura, altura = monitor(bus, dbus)
    sessao.Start()
    # mutter adds the session's keyboard and pointer to the seat at their
    # first event: until then a client sees a seat without a keyboard, and
    # the window mapped meanwhile gets no keyboard focus (the first keys are
    # lost). One Shift and a null motion give the seat both at once.
    sessao.NotifyKeyboardKeysym(dbus.UInt32(NOMES["shift"]), True)
    sessao.NotifyKeyboardKeysym(dbus.UInt32(NOMES["shift"]), False)
    sessao.NotifyPointerMotionRelative(0.0, 0.0)

    def teclas(nomes):
        for nome in nomes:
            partes = [keysym(p) for p in nome.split("+")] if len(nome) > 1 else [keysym(nome)]
            for k in partes:
                sessao.NotifyKeyboardKeysym(dbus.UInt32(k), True)
            for k in reversed(partes):
                sessao.NotifyKeyboardKeysym(dbus.UInt32(k), False)

    def clicar(botao):
        sessao.NotifyPointerButton(dbus.Int32(BTN[botao]), True)
        sessao.NotifyPointerButton(dbus.Int32(BTN[botao]), False)

    def executar(linha):
        cmd, _, resto = linha.partition(" ")
        if cmd == "teclas":
            teclas(resto.split())
        elif cmd == "texto":
            for c in resto:
                k = keysym(c)
                sessao.NotifyKeyboardKeysym(dbus.UInt32(k), True)
                sessao.NotifyKeyboardKeysym(dbus.UInt32(k), False)
        elif cmd == "mover":
            dx, dy = (float(v) for v in resto.split())
            sessao.NotifyPointerMotionRelative(dx, dy)
        elif cmd == "ir":
            x, y = (float(v) for v in resto.split())
            sessao.NotifyPointerMotionRelative(-4.0 * largura, -4.0 * altura)
            sessao.NotifyPointerMotionRelative(x, y)
        elif cmd == "clicar":
            clicar(int(resto or 1))
        elif cmd == "duplo":
            clicar(1)
            clicar(1)
        else:
            return "?"
        return "ok"

    if os.path.exists(caminho):
        os.unlink(caminho)
    srv = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    srv.bind(caminho)
    srv.listen(4)

    def aceitar(_fonte, _cond):
        con, _ = srv.accept()
        with con:
            linha = con.makefile().readline().strip()
            try:
                resposta = executar(linha)
            except Exception as erro:  # a bad command answers, the server stays
                resposta = "erro %s" % erro
            con.sendall((resposta + "\n").encode())
        return True

    GLib.io_add_watch(srv.fileno(), GLib.IO_IN, aceitar)
    print("pronto %s %dx%d" % (conector, largura, altura), flush=True)
    GLib.MainLoop().run()


def monitor(bus, dbus):
    dc = dbus.Interface(bus.get_object("org.gnome.Mutter.DisplayConfig",
                                       "/org/gnome/Mutter/DisplayConfig"),
                        "org.gnome.Mutter.DisplayConfig")
    monitores = dc.GetCurrentState()[1]
    modo = [m for m in monitores[0][1] if m[6].get("is-current")][0]
    return str(monitores[0][0][0]), int(modo[1]), int(modo[2])


def foto(arquivo):
    import subprocess
    import dbus
    import dbus.mainloop.glib
    from gi.repository import GLib

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    sc = dbus.Interface(bus.get_object("org.gnome.Mutter.ScreenCast",
                                       "/org/gnome/Mutter/ScreenCast"),
                        "org.gnome.Mutter.ScreenCast")
    sessao = dbus.Interface(bus.get_object("org.gnome.Mutter.ScreenCast", sc.CreateSession({})),
                            "org.gnome.Mutter.ScreenCast.Session")
    fluxo = sessao.RecordMonitor(monitor(bus, dbus)[0], {"cursor-mode": dbus.UInt32(1)})
    laco = GLib.MainLoop()
    no = []

    def pronto(n):
        no.append(int(n))
        laco.quit()

    bus.add_signal_receiver(pronto, "PipeWireStreamAdded",
                            "org.gnome.Mutter.ScreenCast.Stream", path=fluxo)
    GLib.timeout_add_seconds(10, laco.quit)
    sessao.Start()
    laco.run()
    if not no:
        print("erro: no stream")
        return 1
    r = subprocess.run(["gst-launch-1.0", "-q", "pipewiresrc", "path=%d" % no[0],
                        "num-buffers=1", "!", "videoconvert", "!", "pngenc", "!",
                        "filesink", "location=" + arquivo], timeout=20)
    sessao.Stop()
    return r.returncode


def enviar(caminho, linha):
    con = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    con.settimeout(10)
    con.connect(caminho)
    con.sendall((linha + "\n").encode())
    resposta = con.makefile().readline().strip()
    print(resposta)
    return 0 if not resposta.startswith(("erro", "?")) else 1


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "foto":
        sys.exit(foto(sys.argv[2]))
    elif len(sys.argv) >= 3 and sys.argv[1] == "servir":
        servir(sys.argv[2])
    elif len(sys.argv) >= 3:
        sys.exit(enviar(sys.argv[1], " ".join(sys.argv[2:])))
    else:
        print(__doc__)
        sys.exit(2)
