"""What the secret corpus generators share: how a credential is marked in
its text, and how rows of (kind, syntax, text) are written, one a line."""


def mark(public, private):
    """A credential in a corpus text: its published prefix, then the rest."""
    return "[[" + public + "|" + private + "]]"


def esc(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def write_rows(path, rows, header=None):
    with open(path, "w", encoding="utf-8") as f:
        if header:
            f.write(header + "\n")
        for kind, syntax, text in rows:
            f.write(kind + "\t" + syntax + "\t" + esc(text) + "\n")
