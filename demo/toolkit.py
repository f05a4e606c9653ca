"""The tool kit (VELMTOOL): something for its movement clean-up to find, the historical values of
a few articles, and its managed price lists and deposits."""

import datetime as dt
import random

from base import BASE, SEED, d8, days
from cellar import CELLAR_PARAMETER_FILE
from movements import Doc, is_workday
from records import make


# ---------------------------------------------------------------------------
# The tool kit (VELMTOOL): something for its movement clean-up to find, and the historical values
# of a few articles. Three purchase rows were keyed twice (a duplicate of each, in the same
# document), and three customers' commitments were entered and reversed the same day (pairs that
# cancel each other); CONART follows from them as from every movement. CONBAK holds last year's
# closing progressives of the wines of deposit 000.
# ---------------------------------------------------------------------------
def tool_kit_movements(sim):
    w, rnd = sim.w, random.Random(SEED + 17)
    purchases = [m for m in w.moves if m["CodCausale"] == "010" and m["CodDep"] == "000"]
    for m in rnd.sample(purchases, 3):
        dup = dict(m)
        w.seq += 1
        dup["_seq"] = w.seq
        m["_doc"].rows += 1
        dup["RigaDocOrig"] = f"{m['_doc'].rows:03d}"
        w.moves.append(dup)
    wines = sorted(c for c, a in w.art.items() if a["kind"] == "bottle")
    for n, p in enumerate(rnd.sample(w.customers, 3)):
        date = days(BASE, -40 + 7 * n)
        while not is_workday(date):
            date = days(date, 1)
        doc = Doc(w, "I", date)
        code = rnd.choice(wines)
        qty = float(rnd.randint(6, 60))
        price = w.art[code].get("CostoStandard", 0.0)
        first = sim.move(doc, "000", code, "300", qty, price=price, party=p)
        sim.move(doc, "000", code, "300", qty, price=price, party=p, storno=True, row=int(first["RigaDocOrig"]))


def tool_kit_history(files):
    year_end = d8(dt.date(BASE.year - 1, 12, 31))
    for c in files["conart"]:
        if c["CodDep"] != "000" or not c.get("ScarichiVendita"):
            continue
        fields = {k: c[k] for k in ("CodDep", "CodArt", "ChiaveAgg", "GiacenzaIniziale", "ValGiacenzaIniziale",
                                     "CarichiFornitore", "CarichiInterni", "AltriCarichi", "ValCarichi",
                                     "ScarichiVendita", "ScarichiInterni", "AltriScarichi", "ValVenduto") if k in c}
        fields["DataUltVendita"] = int(year_end)
        files["conbak"].append(make("RecConbak", fields))
        if len(files["conbak"]) == 6:
            break


# The tool kit's managed lists: code, mark-up on the standard cost, two discounts, the only deposit.
MANAGED_LISTS = [("01", 60.0, 0.0, 0.0, ""), ("02", 80.0, 0.0, 0.0, ""), ("03", 150.0, 0.0, 0.0, "001"),
                 ("04", 45.0, 5.0, 0.0, "")]
MANAGED_DEPOSITS = ["000", "001"]


def managed_price_lists(dest):
    """The tool kit's two sections of the company's parameter file, in its fixed columns."""
    def number(v, width):
        return ("%.2f" % v).replace(".", ",").rjust(width)
    lines = ["[VELMTOOL TABELLA LISTINI GESTITI]"]
    for row in range(15):
        if row < len(MANAGED_LISTS):
            code, markup, d1, d2, dep = MANAGED_LISTS[row]
        else:
            code, markup, d1, d2, dep = "", 0.0, 0.0, 0.0, ""
        lines.append(f"Listino_{row:02d}=|{code:2}|{number(markup, 6)}|{number(d1, 5)}|{number(d2, 5)}|{dep:3}|2|")
    lines.append("[VELMTOOL TABELLA DEPOSITI GESTITI]")
    for n in range(4):
        dep = MANAGED_DEPOSITS[n] if n < len(MANAGED_DEPOSITS) else ""
        lines.append(f"Deposito{n:02d}=|{dep:3}|")
    with open(dest / CELLAR_PARAMETER_FILE, "ab") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
