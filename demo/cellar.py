"""Cellar operations (VELMCOPS): the causals of transfers, approvals, blends and lees removal, the
bills of materials of two bottled wines (the labels per bottle asked as the letter A when the bill
is exploded), and the operations' sections of the company's parameter file, which scripts/demo puts
in the company's archive folder."""

from company import flags
from records import make


CELLAR_CAUSALS = [
    ("230", "Scarico lavorazione", "2", (8,)),
    ("231", "Carico lavorazione", "1", (4, 6)),
    ("232", "Aumento travaso", "1", (5, 6)),
    ("233", "Calo travaso", "2", (9,)),
]
CELLAR_BILLS = {
    "RCV20240750": [("RCV2024SF", "LT", "0,75"), ("BOTBOR0750", "NR", "1"), ("TAPSUG4924", "NR", "1"),
                    ("ETIRCV", "NR", "A"), ("CETRCV", "NR", "1")],
    "RCV20240375": [("RCV2024SF", "LT", "0,375"), ("BOTBOR0375", "NR", "1"), ("TAPSUG4924", "NR", "1"),
                    ("ETIRCV", "NR", "1"), ("CETRCV", "NR", "1")],
}
CELLAR_PARAMETERS = [
    ("IMBOTTIGLIAMENTO", [("Causale_Scarico", "240"), ("Causale__Carico", "245"), ("Causale_Perdita", "250"),
                          ("Par_Alfa_NumDoc", "I"), ("%Sfrido_Lavoraz", "1,50"), ("Art.__Scaricato", "")]),
    ("CONFEZIONAMENTO", [("Causale_Scarico", "254"), ("Causale__Carico", "255"), ("Causale_Perdita", "260"),
                         ("Par_Alfa_NumDoc", "C"), ("%Sfrido_Lavoraz", "0,00"), ("Art.__Scaricato", "")]),
    ("APPROVAZIONE", [("Causale_Scarico", "230"), ("Causale__Carico", "231"), ("Par_Alfa_NumDoc", "A")]),
    ("TAGLIO", [("Causale_Scarico", "230"), ("Causale__Carico", "231"), ("Par_Alfa_NumDoc", "G")]),
    ("SFECCIATURA", [("Causale_Scarico", "230"), ("Causale__Carico", "231"), ("Par_Alfa_NumDoc", "S")]),
    ("TRAVASI", [("Causale_Scarico", "230"), ("Causale__Carico", "231"), ("Causale_Aumento", "232"),
                 ("Causale__Calo__", "233"), ("Par_Alfa_NumDoc", "T")]),
]
CELLAR_PARAMETER_FILE = "VE___PRW.TXT"


def cellar_operations(w, files, dest):
    for code, descr, segno, positions in CELLAR_CAUSALS:
        files["tabcom"].append(make("RecCaum", dict(
            CodTabella="CM ", CodCaum=code, CodiceTabResto="", DescrCausale=descr,
            CausaleRichiamata="000", FlagProgressivi=flags(positions), SegnoCausale=segno), {42: "0"}))
    diba = files["diba"]
    for product, rows in CELLAR_BILLS.items():
        assert product in w.art, product
        for n, (component, unit, formula) in enumerate(rows, 1):
            assert component in w.art, component
            diba.append(make("RecDiba", dict(TipoRecDiba="R0", CodArtComposto=product, VarianteDiba=f"{n:03d}",
                                             CodArtComponente=component, UnMisComponente=unit,
                                             FormulaDiba=formula)))
    dest.mkdir(exist_ok=True)
    lines = []
    for section, keys in CELLAR_PARAMETERS:
        lines.append(f"[{section}]")
        lines.extend(f"{k}={v}" for k, v in keys)
    (dest / CELLAR_PARAMETER_FILE).write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1252"))
