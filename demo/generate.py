#!/usr/bin/env python3
"""Demo company "Cantina Colle Ventoso S.r.l.": writes demo/data/*.jsonl.

Every line is one host record for `vastro-data load`: {"type": ..., field: value, ...}.
The output depends on nothing but this file: a fixed random seed, and dates counted
back from BASE, so a rerun rewrites the same bytes.

    python3 demo/generate.py            # write demo/data, then check it
    python3 demo/generate.py --check    # check the files in demo/data only
    python3 demo/generate.py --verify   # check them, and that they are this script's output

The check stops with a message on the first fault: a text wider than its field,
a duplicate key, a code that points nowhere, article progressives (CONART) that
do not follow from the movements, a stock that goes below zero.
"""

import argparse
import datetime as dt
import heapq
import json
import math
import random
import struct
import sys
import tempfile
from collections import defaultdict
from pathlib import Path

import office

BASE = dt.date(2026, 12, 1)          # last day of the movements
START = dt.date(2024, 12, 1)         # opening stock; movements follow it
SEED = 20261201
DATA = Path(__file__).resolve().parent / "data"

# ---------------------------------------------------------------------------
# Record layouts: offset:width:kind[:name]. Kinds: T text, T<n> array of texts
# of n, I Integer, L Long, S Single, D Double, N 4-byte number, L*/D*/N*
# arrays of those. Fields without a name are blank (text) or 0 (numbers) in a
# new record; the loader does the same, this copy serves the check and the
# few records that need one of those bytes set (they carry an "_image").
# ---------------------------------------------------------------------------
LAYOUTS = """
RecAngart 687 1
    0:1:T:InizioRec 1:13:T:CodArt 14:30:T:DescrArt 44:30:T:DescrArt2 74:2:T:UnMisPrinc 76:2:T:UnMisSec
    80:4:S:Capacita 84:4:S:PesoLordo 88:4:S:PesoNetto 92:2:T:GruppoMerc 94:3:T:SottogruppoMerc
    97:4:T:CodStatistico 101:3:T:CodIvaArt 104:1:T 105:7:T:ContropRicavi 112:7:T 119:13:T:CodCategoria
    132:2:I 136:8:D 144:2:T:MaxMesiInvenduto 146:1:T:StampaInventario 147:1:T 148:16:L*:CodFornitore
    164:60:T15:CodArtFornitore 224:32:D* 256:16:N* 272:8:D:UltimoCostoAcq 280:4:L 284:8:D 292:8:D
    300:8:D 308:8:D 316:8:D 324:8:D:CostoStandard 332:30:T:CodVuoto 362:30:T:CodContenitore
    392:15:T:CodContrVendita 407:15:T:GradoColore 422:4:T:TipoVino 426:4:T:AnnoProd
    430:1:T:ArtConfezione 431:1:T:ContrSuCont 432:8:D 440:8:D 448:8:D 456:4:L 460:2:I:UnitaConfezione
    462:2:I:PezziConfezione 464:8:T:NomenclaturaComb 472:2:T:ProvinciaOrigine 474:3:T:NazioneOrigine
    480:8:D:MassaUnitaria 488:10:T:DescrUMSupplem 500:8:D:MoltUMSupplem 508:1:T 509:4:T 513:2:T
    515:25:T:DescrScontrino 540:1:T 541:13:T 554:1:T:IndicatoreMN 555:1:T 556:1:T 560:8:D
    568:1:T:GestioneLotti 572:4:N 576:5:T 581:15:T 596:1:T 597:1:T:Obsoleto 598:2:T 600:8:D 608:1:T
    609:1:T 610:1:T 611:3:T 614:6:T 620:1:T 621:62:T 684:2:I:CodaRec 686:1:T:FineRec
RecMovmag 401 8
    0:1:T:InizioRec 1:3:T:CodDep 4:6:T:ProgrMov 10:13:T:CodArt 23:8:T:DataReg 31:8:T:DataDocMov
    39:1:T:TipoDocMov 40:6:T:NumDoc 46:5:T:RigaMov 51:3:T:DepDocOrig 54:8:T:DataDocOrig
    62:1:T:TipoDocOrig 63:6:T:NumDocOrig 69:1:T:SerieDocOrig 70:8:T:DataDocOrig2 78:1:T:StornoMov
    79:3:T:CodCausale 82:3:T:RigaDocOrig 85:20:T:Lotto 105:13:T 118:8:T 126:3:T:DepContr 129:1:T:IndClFo
    132:4:L:CodClFo 136:6:T:AgenteMov 142:2:T:ZonaMov 144:3:T:SottozonaMov 147:30:T:DescrMov
    177:30:T:DescrMov2 207:2:T:UnMisMov 212:4:L 216:8:D:QtaMov 224:8:D:Prezzo 232:4:S:Sconto1 236:4:S:Sconto2
    240:8:D:ValoreMov 248:4:S 252:3:T:CodIva 256:2:I:ColliMov 258:8:T:FlagRegistri 266:7:T:ContropRicavi 273:3:T
    276:1:T 277:3:T 280:1:T 281:6:T 287:3:T 290:6:T 296:2:T 298:4:T 302:4:T 306:3:T 309:12:T
    324:8:D:ValoreValuta 332:8:D:CambioValuta 340:2:T:CodValuta 342:1:T 343:1:T 344:8:D 352:6:T 358:6:T
    364:1:T 365:32:T 398:2:I:CodaRec 400:1:T:FineRec
RecStomag 327 22
    0:1:T:InizioRec 1:3:T:CodDep 4:6:T:ProgrMov 10:13:T:CodArt 23:8:T:DataReg 31:8:T:DataDocMov
    39:1:T:TipoDocMov 40:6:T:NumDoc 46:5:T:RigaMov 51:8:T:DataDocOrig 59:1:T:TipoDocOrig 60:6:T:NumDocOrig
    66:1:T:SerieDocOrig 67:8:T:DataDocOrig2 75:1:T:StornoMov 76:3:T:CodCausale 79:3:T:RigaDocOrig
    82:20:T:Lotto 102:13:T 115:8:T 123:3:T:DepContr 126:1:T:IndClFo 128:4:L:CodClFo 132:6:T:AgenteMov
    138:2:T:ZonaMov 140:3:T:SottozonaMov 143:30:T:DescrMov 173:30:T:DescrMov2 203:2:T 208:4:L
    212:8:D:QtaMov 220:4:L 224:4:L 228:8:D:ValoreMov 236:2:T 240:8:D 248:8:D 256:68:T 324:2:I:CodaRec
    326:1:T:FineRec
RecConart 331 4
    0:1:T:InizioRec 1:3:T:CodDep 4:13:T:CodArt 17:6:T:ChiaveAgg 23:13:T 36:3:T 39:6:T 45:6:T 51:3:T
    54:13:T 68:4:L:LottoRiordino 72:4:L:ScortaMinima 76:4:L:ScortaMassima 80:4:L:DataUltVendita
    84:8:D:GiacenzaIniziale 92:8:D:ValGiacenzaIniziale 100:8:D:FabbisognoProd 108:8:D:QtaDaProdurre
    116:8:D:QtaInLavorazione 124:8:D:QtaImpegnata 132:8:D:ValImpegnato 140:8:D:QtaOrdinata
    148:8:D:ValOrdinato 156:8:D:CarichiFornitore 164:8:D:CarichiInterni 172:8:D:AltriCarichi
    180:8:D:ValCarichi 188:8:D:ScarichiVendita 196:8:D:ScarichiInterni 204:8:D:AltriScarichi
    212:8:D:ValVenduto 220:8:D 228:8:D:QtaCarichiPrec 236:8:D:ValCarichiPrec 244:8:D:QtaScarichiPrec
    252:8:D:ValScarichiPrec 260:8:D:ProgrLibero1 268:8:D:ProgrLibero2 276:8:D:ProgrLibero3
    284:8:D:ProgrLibero4 292:4:L:ProgrLibero5 296:4:L:ProgrLibero6 300:27:T 328:2:I:CodaRec
    330:1:T:FineRec
RecConbak 249 5
    0:1:T:InizioRec 1:3:T:CodDep 4:13:T:CodArt 17:6:T:ChiaveAgg 23:13:T 36:3:T 39:6:T
    48:4:L:DataUltVendita 52:8:D:GiacenzaIniziale 60:8:D:ValGiacenzaIniziale 68:8:D:FabbisognoProd
    76:8:D:QtaDaProdurre 84:8:D:QtaInLavorazione 92:8:D:QtaImpegnata 100:8:D:ValImpegnato
    108:8:D:QtaOrdinata 116:8:D:ValOrdinato 124:8:D:CarichiFornitore 132:8:D:CarichiInterni
    140:8:D:AltriCarichi 148:8:D:ValCarichi 156:8:D:ScarichiVendita 164:8:D:ScarichiInterni
    172:8:D:AltriScarichi 180:8:D:ValVenduto 188:8:D 196:8:D:QtaCarichiPrec 204:8:D:ValCarichiPrec
    212:8:D:QtaScarichiPrec 220:8:D:ValScarichiPrec 228:18:T 246:2:I:CodaRec 248:1:T:FineRec
RecDeposito 225 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:3:T:CodDeposito 7:7:T:CodiceTabResto 14:1:T 15:20:T:DescrDeposito
    35:35:T:IndirizzoDep 70:25:T:LocalitaDep 95:2:T:ProvinciaDep 97:5:T:CapDep 102:30:T:UltStampaReg
    132:30:T:UltRigaReg 162:1:T 163:1:T 164:1:T 165:27:T 192:30:T 222:2:I:CodaRec 224:1:T:FineRec
RecGruppoMerc 225 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:2:T:CodGruppo 6:3:T:CodSottogruppo 9:5:T:CodiceTabResto
    14:20:T:DescrGruppo 34:40:T 74:40:T 114:1:T 115:1:T 116:76:T 192:30:T 222:2:I:CodaRec
    224:1:T:FineRec
RecAzienda/AZ1 225 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:10:T:CodiceTab 14:1:T 15:40:T:RagioneSociale 55:25:T 80:5:T
    85:25:T 110:2:T 112:4:T 116:8:T 124:25:T 149:5:T 154:24:T 178:2:T 180:4:T 184:8:T 192:30:T
    222:2:I:CodaRec 224:1:T:FineRec
RecAzienda/AZ2 225 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:10:T:CodiceTab 14:25:T 39:5:T 44:25:T 69:2:T 71:4:T 75:8:T
    83:25:T 108:5:T 113:25:T 138:2:T 140:4:T 144:8:T 152:24:T 176:4:N 180:1:T 181:2:T 183:1:T 184:4:N
    188:4:N 192:8:D 200:22:T 222:2:I:CodaRec 224:1:T:FineRec
RecAzienda/AZ3 227 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:10:T:CodiceTab 14:25:T 39:5:T 44:25:T 69:2:T 71:4:T 75:8:T 84:4:N
    88:1:T 89:25:T 114:2:T 116:16:T 132:16:T 148:40:T 188:4:T 192:1:T 193:5:T 198:3:T 201:6:T 207:16:T
    224:2:I:CodaRec 226:1:T:FineRec
RecAzienda/AZ4 229 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:10:T:CodiceTab 14:20:T 34:20:T 54:20:T 74:20:T 94:20:T 114:11:T
    125:7:T 132:7:T 139:7:T 146:12:T 158:1:T 159:1:T 160:1:T 164:4:N 168:1:T 169:1:T 170:25:T 195:30:T
    226:2:I:CodaRec 228:1:T:FineRec
RecAzienda/AZ7 225 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:10:T:CodiceTab 14:40:T 54:25:T 79:25:T 104:15:T 119:15:T 134:10:T
    144:10:T 154:10:T 164:8:T 172:8:T 180:5:T 185:5:T 190:1:T 191:1:T 192:30:T 222:2:I:CodaRec
    224:1:T:FineRec
RecParAzienda 227 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:10:T:CodiceTab 16:4:N 20:4:N 24:4:N 28:4:N 32:4:N 36:8:D 44:8:D
    52:8:D 60:8:D 68:4:N 72:8:D 80:4:N 84:8:D 92:4:N 96:8:D 104:8:D 112:4:N 116:4:N
    120:4:L:InizioEsercizio 124:4:N 128:4:N 132:8:D 140:8:D 148:8:D 156:8:D 164:4:N 168:4:N 172:4:N
    176:8:D 184:8:D 192:8:D 200:8:D 208:16:T 224:2:I:CodaRec 226:1:T:FineRec
RecAgente 231 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:6:T:CodAgenteTab 10:4:T:CodiceTabResto 16:8:D 24:8:D 32:8:D
    40:8:D 48:1:T 52:40:N* 92:1:T 93:1:T 94:1:T 95:102:T 197:30:T 228:2:I:CodaRec 230:1:T:FineRec
RecCaum 161 15
    0:1:T:InizioRec 1:3:T:CodTabella 4:3:T:CodCaum 7:7:T:CodiceTabResto 14:20:T:DescrCausale 34:1:T
    35:3:T:CausaleRichiamata 38:1:T 39:1:T 40:2:T 42:1:T 43:1:T 44:1:T 45:1:T 46:1:T 47:1:T 48:1:T
    49:1:T 50:1:T 51:1:T 52:1:T 53:40:T:FlagProgressivi 93:1:T:SegnoCausale 94:1:T 95:1:T 96:2:T 98:3:T
    101:1:T 102:1:T 103:1:T 104:3:T 107:3:T 110:48:T 158:2:I:CodaRec 160:1:T:FineRec
RecCodIva 165 15
    0:1:T:InizioRec 1:3:T:CodTabella 4:2:T 6:8:T 14:15:T:DescrIva 32:8:D 40:8:D 48:3:T 51:3:T 54:1:T
    55:2:T 57:1:T 58:1:T 59:1:T 60:1:T 61:1:T 62:1:T 63:1:T 64:1:T 65:1:T 66:1:T 67:1:T 68:1:T 69:1:T
    70:1:T 71:1:T 72:1:T 73:1:T 74:2:T 76:85:T 162:2:I:CodaRec 164:1:T:FineRec
RecZona 161 15
    0:1:T:InizioRec 1:3:T:CodTabella 4:2:T 6:3:T 9:5:T 14:20:T:DescrZona 34:40:T 74:40:T 114:1:T 115:1:T
    116:42:T 158:2:I:CodaRec 160:1:T:FineRec
RecEtichette 161 15
    0:1:T:InizioRec 1:3:T:CodTabella 4:1:T 5:2:T 7:7:T:CodiceTabResto 14:15:T 29:120:T15:Etichette
    149:9:T 158:2:I:CodaRec 160:1:T:FineRec
RecAnagra 665 0
    0:1:T:InizioRec 1:6:T:CodClienteAna 7:40:T:RagioneSociale 47:35:T:IndirizzoAna 82:25:T:LocalitaAna
    107:2:T:ProvinciaAna 109:5:T:CapAna 114:16:T:CodiceFiscale 130:16:T:PartitaIva 146:18:T:Telefono
    164:18:T:Fax 182:1:T 183:1:T 184:25:T:LocalitaNascita 209:2:T:ProvinciaNascita 212:4:L:DataNascita
    216:4:T:CodSelezione 220:35:T:Contatto 255:20:T:CampoLiberoAna1 275:20:T:CampoLiberoAna2
    296:8:D:CampoLiberoAna3 304:8:D:CampoLiberoAna4 312:1:T:CampoLiberoAna5 313:1:T:CampoLiberoAna6
    314:1:T:CampoLiberoAna7 315:1:T:CampoLiberoAna8 316:1:T 317:20:T:Cognome 337:20:T:Nome
    357:3:T:CodNazione 360:1:T 361:1:T 362:80:T:EMail 442:80:T:SitoWeb 522:18:T:Cellulare 540:1:T
    541:1:T 542:15:T 557:1:T 558:80:T 638:24:T 662:2:I:CodaRec 664:1:T:FineRec
RecClifor 511 3
    0:1:T:InizioRec 1:1:T:TipoClFo 2:6:T:CodClienteAna 8:6:T 14:7:T:CodSottoconto 24:8:D:SaldoIniziale
    32:8:D:SaldoDare 40:8:D:SaldoAvere 48:8:D 56:8:D 64:8:D 72:3:T:CodPagamento 75:2:T 77:2:T 79:2:T
    81:2:T:MezzoTrasporto 83:6:T:CodVettore 89:2:T:Porto 91:2:T:AspettoBeni 93:2:T:ZonaCli
    95:3:T:SottozonaCli 98:6:T:AgenteCli 104:2:T:CodEsenzioneIva 106:8:T:EstremiAutorizzazione 116:4:N
    120:5:T:CodAbi 125:5:T:CodCab 130:1:T 131:2:T 133:2:T:ListinoCli 136:4:S:Sconto1Cli 140:4:S:Sconto2Cli
    144:1:T:ScaglioneProvv 145:1:T:FatturaRiepilogativa 146:1:T:AddebitoBolli 147:1:T:AddebitoSpese
    148:1:T:PrezziInBolla 149:1:T 152:8:D:Fido 160:20:T:CampoLibero1 180:20:T:CampoLibero2
    200:8:D:CampoLibero3 208:8:D:CampoLibero4 216:1:T:CampoLibero5 217:1:T:CampoLibero6
    218:1:T:CampoLibero7 219:1:T:CampoLibero8 220:1:T:FlagIntra 221:1:T 222:1:T 223:1:T:ScorporoIva 224:1:T
    225:4:T 229:1:T 230:1:T 231:1:T 232:2:T 234:1:T:UltPrezziGestione 235:1:T:UltPrezziProposta 236:7:T:ContropartitaRicavo
    243:1:T 244:1:T 245:20:T:ContoCorrente 265:5:T 270:5:T 275:1:T 276:1:T 277:6:T:CodGruppoClFo
    284:2:I:LivelloFatturazione 286:1:T 287:1:T 288:8:T 296:4:T 300:30:T 330:1:T 331:1:T 332:1:T
    333:1:T:ConsumatoreFinale 334:1:T 335:3:T 338:1:T 339:1:T 340:1:T 341:8:T 349:1:T 350:6:T 356:8:T 364:1:T
    365:20:T 385:122:T 508:2:I:CodaRec 510:1:T:FineRec
RecTPagame 341 55
    0:1:T:InizioRec 1:3:T:CodPagamento 4:30:T:DescrPagamento 36:8:D 44:3:T 47:1:T 48:1:T 49:1:T 50:1:T
    52:8:D 60:4:L 64:4:L 68:1:T 69:1:T 70:1:T 72:2:I 74:2:T 76:1:T 77:1:T 78:1:T 79:30:T 109:30:T
    139:30:T 169:30:T 199:30:T 229:30:T 259:30:T 289:30:T 319:1:T 320:3:T 323:3:T 326:12:T
    338:2:I:CodaRec 340:1:T:FineRec
RecCaucon 217 10
    0:1:T:InizioRec 1:1:T 2:2:T 4:2:T 6:3:T 9:1:T 10:25:T:DescrConto 35:1:T 36:1:T 37:1:T 38:1:T
    39:1:T 40:1:T 41:1:T 42:1:T 43:1:T 44:1:T 45:20:T4 65:5:T1 70:7:T 77:1:T 78:1:T 79:1:T 80:1:T
    81:133:T 214:2:I:CodaRec 216:1:T:FineRec
RecCausaleCont 217 10
    0:1:T:InizioRec 1:1:T:TipoRecCaus 2:2:T:CodCausaleCont 4:5:T 9:1:T 10:20:T 140:1:T:FlagProvv
    214:2:I:CodaRec 216:1:T:FineRec
RecRigaPrimaNota 309 11
    0:1:T:InizioRec 1:8:T:DataRegPN 9:5:T:NumRegPN 14:1:T 15:3:T:RigaPN 18:1:T:SegnoPN 19:7:T
    26:1:T:TipoContoPN 27:6:T:ContoPN 76:2:T:CausaleContPN 306:2:I:CodaRec 308:1:T:FineRec
RecParDocumenti 225 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:10:T:CodiceTab 76:1:T:GestioneVuoti 77:1:T:ParametroPVN
    222:2:I:CodaRec 224:1:T:FineRec
RecFile63 107 63
    0:1:T:InizioRec 1:15:T:CodContratto 16:3:T:RigaContratto 28:13:T:CodArt 72:8:D:ValoreRigaContratto
    104:2:I:CodaRec 106:1:T:FineRec
RecProvvT 105 13
    0:1:T:InizioRec 1:1:T:TipoRecProvv 2:6:T:AgenteProvv 8:8:T:DataDocProvv 16:1:T 17:1:T:SerieDocProvv
    18:6:T:NumDocProvv 24:1:T 25:2:T 27:2:T 29:6:T 35:8:T 43:6:T:ClienteProvv 52:8:D:ImportoDoc 102:2:I:CodaRec
    104:1:T:FineRec
RecProvvG 103 13
    0:1:T:InizioRec 1:1:T:TipoRecProvv 2:6:T:AgenteProvv 8:8:T:DataDocProvv 16:1:T 17:1:T:SerieDocProvv
    18:6:T:NumDocProvv 24:1:T 25:2:T 27:2:T:RigaProvv 29:6:T 35:8:T:DataMaturazione
    44:8:D:ImponibileProvv 52:8:D:Provvigione 60:2:T:TipoPagProvv 62:1:T 63:5:T 68:1:T:FlagSTProvv
    69:1:T:FlagMaturazione 70:29:T:Marcature 100:2:I:CodaRec 102:1:T:FineRec
RecGrpClFr 55 64
    0:1:T:InizioRec 1:6:T:CodGruppoClFo 7:30:T:DescrGruppoClFo 37:14:T 52:2:I:CodaRec 54:1:T:FineRec
RecNazione 49 33
    0:1:T:InizioRec 1:3:T:CodNazione 4:20:T:DescrNazione 24:3:T 27:1:T 28:3:T 31:14:T 46:2:I:CodaRec
    48:1:T:FineRec
RecAnaListino 81 28
    0:1:T:InizioRec 1:2:T:CodListino 3:20:T:DescrListino 23:2:T 25:2:T 27:1:T 28:4:N 32:2:T 34:43:T
    78:2:I:CodaRec 80:1:T:FineRec
RecListino 113 29
    0:1:T:InizioRec 1:3:T:DepListino 4:13:T:CodArt 17:2:T:CodListino 19:13:T:CodArt2 32:3:T:DepListino2
    35:2:T:CodListino2 37:2:T:CodListino3 39:3:T:DepListino3 42:13:T:CodArt3 56:8:D:PrezzoListino
    64:4:S:ScontoListino1 68:4:S:ScontoListino2 72:8:D 80:1:T 81:1:T 82:28:T 110:2:I:CodaRec
    112:1:T:FineRec
RecCodAgg 201 51
    0:1:T:InizioRec 1:25:T:CodAggiuntivo 26:2:T:TipoCodAgg 28:6:T:ClFoCodAgg 34:13:T:CodArt
    47:13:T:CodArt2 60:2:T:TipoCodAgg2 62:6:T:ClFoCodAgg2 68:25:T:CodAggiuntivo2 93:2:T:TipoCodAgg3
    95:6:T:ClFoCodAgg3 101:25:T:CodAggiuntivo3 126:13:T:CodArt3 140:8:D:QtaCodAgg 148:5:T:CodSelezione
    153:1:T:FlagPrezzoPeso 154:44:T 198:2:I:CodaRec 200:1:T:FineRec
RecTBolle 513 16
    0:1:T:InizioRec 1:3:T:DepBol 4:1:T:SerieBol 5:6:T:NumBol 11:1:T:TipoDocBol 12:3:T 15:1:T 16:6:T:ClienteBol
    22:3:T 25:1:T 26:6:T 32:3:T:DepDocBol 35:6:T 41:3:T:CausaleBol 44:4:L:DataBol 48:1:T 49:2:T 52:8:D 60:3:T
    63:5:T 68:5:T 73:6:T 79:1:T 80:1:T 81:2:T 83:3:T 88:8:D 96:8:D 104:8:D 112:8:D 120:8:D 128:8:D
    136:8:D 144:4:L 148:4:L 152:4:L 156:2:T 158:2:T 160:2:T 162:2:T 164:2:T 166:6:T 172:6:T 180:4:S
    184:4:S 188:2:I 192:4:L 196:4:T 200:6:T:DestDiversaBol 206:6:T 212:1:T 213:1:T 214:1:T 215:1:T 216:1:T 217:1:T
    218:28:T 246:30:T 276:30:T 308:8:D 316:1:T:EsportataBol 317:1:T 318:6:T 324:1:T 328:8:D 336:8:D
    344:4:T 348:5:T 353:5:T 358:1:T 359:8:T 367:1:T 368:50:T 418:1:T 419:1:T 420:90:T
    510:2:I:CodaRec 512:1:T:FineRec
RecTFattu 1383 17
    0:1:T:InizioRec 1:1:T:RegIvaFat 2:2:T 4:1:T:SerieFat 5:6:T:NumFat 11:1:T:TipoDocFat 12:4:L:DataFat 16:2:T
    18:3:T:CausaleFat 21:3:T:DepDocFat 24:6:T 30:6:T:ClienteFat 36:6:T 42:6:T 48:1:T 49:2:T 52:8:D 60:3:T:PagamentoFat
    63:5:T 68:5:T 73:6:T 79:1:T 80:1:T 81:2:T:ZonaFat 83:3:T 86:2:T 88:2:T 90:2:T 92:2:T 94:2:T 96:6:T
    102:6:T 108:4:S 112:4:S 116:2:I 120:8:D 128:4:L 132:4:L 136:4:L 140:8:D 148:8:D 156:8:D 164:8:D
    172:4:L 176:10:I*:CodIvaFat 188:40:D*:ImponibileFat 228:40:D*:ImpostaFat 268:8:D:TotaleA 276:8:D:TotaleB 284:8:D:TotaleC
    292:8:D 300:8:D 308:8:D 316:8:D 324:8:D 332:8:D 340:8:D 348:100:L*:ScadenzeFat 448:200:D* 648:100:L*
    748:50:T2 798:25:T 823:1:T 824:1:T 828:4:L 832:4:T 836:28:T 864:30:T 894:30:T 924:1:T 925:1:T
    928:8:D 936:1:T:EsportataFat 937:1:T 938:6:T 944:1:T 948:4:L 952:4:L 956:1:T 960:8:D 968:8:D
    976:8:D 984:8:D 992:1:T 996:8:D 1004:8:D 1012:1:T 1013:4:T 1020:8:D 1028:8:D 1036:1:T 1037:5:T
    1042:5:T 1047:1:T 1048:8:T 1056:1:T 1057:50:T 1107:1:T 1108:1:T 1109:3:T 1112:268:T
    1380:2:I:CodaRec 1382:1:T:FineRec"""


class Field:
    __slots__ = ("off", "width", "kind", "name", "elem", "count")

    def __init__(self, off, width, kind, name):
        self.off, self.width, self.kind, self.name = off, width, kind, name
        if kind.startswith("T") and len(kind) > 1:
            self.elem = int(kind[1:])
        elif kind.endswith("*"):
            self.elem = {"D": 8, "I": 2}.get(kind[0], 4)
        else:
            self.elem = None
        self.count = width // self.elem if self.elem else 1

    @property
    def is_text(self):
        return self.kind[0] == "T"


class Layout:
    def __init__(self, name, length, file_no):
        self.name, self.length, self.file_no = name, length, file_no
        self.fields, self.by_name, self.keys = [], {}, None


def parse_layouts(text):
    layouts, cur = {}, None
    for line in text.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            name, length, file_no = line.split()
            cur = layouts[name] = Layout(name, int(length), int(file_no))
            continue
        for tok in line.split():
            parts = tok.split(":")
            cur.fields.append(Field(int(parts[0]), int(parts[1]), parts[2],
                                    parts[3] if len(parts) > 3 else ""))
    for lay in layouts.values():
        lay.by_name = {f.name: f for f in lay.fields if f.name}
        end = 0
        for f in lay.fields:
            assert f.off >= end, (lay.name, f.off)
            end = f.off + f.width
        assert end == lay.length, lay.name
    return layouts


LAY = parse_layouts(LAYOUTS)
LAY.update(parse_layouts(office.LAYOUTS))

INT_RANGE = {"I": (-(1 << 15), (1 << 15) - 1), "L": (-(1 << 31), (1 << 31) - 1),
             "N": (-(1 << 31), (1 << 31) - 1)}
PACK = {"I": "<h", "L": "<i", "N": "<i", "S": "<f", "D": "<d"}


def check_value(lay, f, value, where):
    """Raise when value does not fit field f; arrays are checked element by element."""
    def one(v, kind, width):
        if kind[0] == "T":
            if not isinstance(v, str):
                raise ValueError(f"{where}: {f.name} is not a text")
            try:
                b = v.encode("cp1252")
            except UnicodeEncodeError:
                raise ValueError(f"{where}: {f.name} has a character outside Windows-1252")
            if len(b) > width:
                raise ValueError(f"{where}: {f.name} {v!r} is {len(b)} wide, field {width}")
        elif kind[0] in "ILN":
            if not isinstance(v, int) or isinstance(v, bool):
                raise ValueError(f"{where}: {f.name} is not a whole number")
            lo, hi = INT_RANGE[kind[0]]
            if not lo <= v <= hi:
                raise ValueError(f"{where}: {f.name} {v} out of range")
        else:
            if not isinstance(v, (int, float)) or isinstance(v, bool) or not math.isfinite(v):
                raise ValueError(f"{where}: {f.name} is not a number")
    if f.elem:
        if not isinstance(value, list) or len(value) != f.count:
            raise ValueError(f"{where}: {f.name} needs an array of {f.count}")
        for v in value:
            one(v, f.kind, f.elem)
    else:
        one(value, f.kind, f.width)


def blank_image(lay):
    img = bytearray(lay.length)
    for f in lay.fields:
        if f.is_text:
            img[f.off:f.off + f.width] = b" " * f.width
    return img


def put(img, f, value):
    """Write value (a list for an array field) into its bytes as the loader does."""
    values, width = (value, f.elem) if f.elem else ([value], f.width)
    for i, v in enumerate(values):
        at = f.off + i * width
        if f.kind[0] == "T":
            img[at:at + width] = v.encode("cp1252").ljust(width, b" ")
        else:
            img[at:at + width] = struct.pack(PACK[f.kind[0]], v)


def image_of(rec):
    """The record image the loader builds: "_image" first, then the named fields."""
    lay = LAY[rec["type"]]
    img = bytearray.fromhex(rec["_image"]) if "_image" in rec else blank_image(lay)
    for name, value in rec.items():
        if name in ("type", "_image"):
            continue
        put(img, lay.by_name[name], value)
    return bytes(img)


def make(type_name, fields, extra=None):
    """A record with its named fields in layout order. extra = {offset: value} sets fields
    without a name, which only a whole image can carry: such a record gets an "_image"
    that holds every field, named ones included."""
    lay = LAY[type_name]
    fields = dict(fields)
    fields.setdefault("InizioRec", " ")
    named = {f.name: fields.pop(f.name) for f in lay.fields if f.name in fields}
    assert not fields, (type_name, sorted(fields))
    # a blank or zero field is left out unless it is part of a key
    named = {n: v for n, v in named.items()
             if n in ALWAYS or n in key_fields(lay) or v not in ("", 0, 0.0)
             and not (isinstance(v, list) and all(x in ("", 0) for x in v))}
    rec = {"type": type_name}
    if extra:
        img = bytearray(image_of(dict(rec, **named)))
        for off, value in extra.items():
            f = next(f for f in lay.fields if f.off == off)
            assert not f.name, (type_name, off)
            assert not isinstance(value, str) or len(value.encode("cp1252")) <= f.width, (type_name, off)
            put(img, f, value)
        rec["_image"] = img.hex()
    rec.update(named)
    return rec


ALWAYS = {"InizioRec", "FlagRegistri"}


def key_fields(lay):
    if lay.keys is None:
        lay.keys = {f.name for f in lay.fields if f.name and
                    any(f.off < b and a < f.off + f.width for a, b in KEYS[lay.file_no])}
    return lay.keys


def d8(d):
    return d.strftime("%Y%m%d")


def days(d, n):
    return d + dt.timedelta(days=n)


def r2(x):
    return round(x + 0.0, 2)


def piva(body10):
    """Italian VAT number: ten digits and the check digit."""
    s = 0
    for i, ch in enumerate(body10):
        n = int(ch)
        if i % 2:
            n *= 2
            n = n - 9 if n > 9 else n
        s += n
    return body10 + str((10 - s % 10) % 10)


def ean13(body12):
    s = sum(int(c) * (3 if i % 2 else 1) for i, c in enumerate(body12))
    return body12 + str((10 - s % 10) % 10)


# ---------------------------------------------------------------------------
# Tables of the company
# ---------------------------------------------------------------------------
COMPANY = "Cantina Colle Ventoso S.r.l."
TOWN, PROV, CAP = "Castelventoso", "SI", "53040"
EXCISE_CODE = "IT00SIW0127"
COMPANY_VAT = piva("0173425052")

DEPOSITS = [  # code, description, address
    ("000", "Cantina", "Via delle Vigne 12"),
    ("001", "Spaccio aziendale", "Piazza del Mercato 3"),
]

GROUPS = [  # group, subgroup, description
    ("VI", "", "Vini imbottigliati"),
    ("VI", "ROS", "Vini rossi"), ("VI", "BIA", "Vini bianchi"), ("VI", "RSA", "Vini rosati"),
    ("VI", "SPU", "Vini spumanti"), ("VI", "DOL", "Vini dolci e passiti"),
    ("VS", "", "Vini sfusi"),
    ("VS", "ROS", "Rossi sfusi"), ("VS", "BIA", "Bianchi sfusi"), ("VS", "RSA", "Rosati sfusi"),
    ("UV", "", "Uve"), ("UV", "UVA", "Uve da vino"),
    ("MC", "", "Materiali di consumo"),
    ("MC", "VET", "Vetro"), ("MC", "TAP", "Tappi e capsule"), ("MC", "ETI", "Etichette"),
    ("MC", "IMB", "Imballi"),
    ("OL", "", "Olio"), ("OL", "EVO", "Olio extravergine"),
    ("PS", "", "Prodotti per spaccio"), ("PS", "GAS", "Gastronomia"), ("PS", "ACC", "Accessori"),
    ("TV", "", "Tabelle vinicole"),
    ("TV", "CAT", "Categorie vino"), ("TV", "CAO", "Categorie olio"), ("TV", "R", "Articoli riservati"),
    ("TV", "FRM", "Formati bottiglia"), ("TV", "CIA", "Contrass. acquisti"),
    ("TV", "CIV", "Contrass. vendite"), ("TV", "VUO", "Vuoti a rendere"),
]

# Warehouse causals: code, description, sign, progressive positions, counterpart
# (1 customer, 2 supplier, 0 none), causal called up.
CAUSALS = [
    ("001", "Giacenza iniziale", "1", (1, 2), "0", "000"),
    ("010", "Carico da fornitore", "1", (3, 6), "2", "000"),
    ("011", "Reso a fornitore", "2", (9,), "2", "000"),
    ("020", "Carico da produzione", "1", (4, 6), "0", "000"),
    ("050", "Vendita a cliente", "2", (7, 10), "1", "000"),
    ("051", "Vendita al banco", "2", (7, 10), "1", "000"),
    ("052", "Reso da cliente", "1", (5, 6), "1", "000"),
    ("060", "Omaggi e campioni", "2", (9,), "0", "000"),
    ("070", "Trasf. in uscita", "2", (8,), "0", "071"),
    ("071", "Trasf. in entrata", "1", (4,), "0", "000"),
    ("080", "Rettifica inv. +", "1", (5,), "0", "000"),
    ("081", "Rettifica inv. -", "2", (9,), "0", "000"),
    ("100", "Consegna vuoti", "2", (9,), "1", "000"),
    ("101", "Reso vuoti", "1", (5,), "1", "000"),
    ("210", "Scarico vinificaz.", "2", (8,), "0", "000"),
    ("220", "Carico vinificazione", "1", (4, 6), "0", "000"),
    ("240", "Scarico imbottigl.", "2", (8,), "0", "000"),
    ("241", "Scarico materiali", "2", (8,), "0", "000"),
    ("245", "Carico imbottigl.", "1", (4, 6), "0", "000"),
    ("250", "Perdita imbottigl.", "2", (9,), "0", "000"),
    ("254", "Scarico confezionam.", "2", (8,), "0", "000"),
    ("255", "Carico confezionam.", "1", (4, 6), "0", "000"),
    ("260", "Perdita confezionam.", "2", (9,), "0", "000"),
    ("261", "Carico registri", "1", (5,), "0", "000"),
    ("262", "Scarico registri", "2", (9,), "0", "000"),
    ("263", "Rientro DAA", "0", (), "0", "000"),
    ("264", "Rientro DAA", "0", (), "1", "000"),
    ("300", "Impegno cliente", "0", (14, 15), "1", "000"),
    ("310", "Ordine a fornitore", "0", (16, 17), "2", "000"),
]
CAUSAL = {c[0]: c for c in CAUSALS}

# Progressive positions and the CONART fields they add to (value positions sum ValoreMov).
POSITIONS = {1: "GiacenzaIniziale", 2: "ValGiacenzaIniziale", 3: "CarichiFornitore",
             4: "CarichiInterni", 5: "AltriCarichi", 6: "ValCarichi", 7: "ScarichiVendita",
             8: "ScarichiInterni", 9: "AltriScarichi", 10: "ValVenduto", 14: "QtaImpegnata",
             15: "ValImpegnato", 16: "QtaOrdinata", 17: "ValOrdinato"}
VALUE_POSITIONS = {2, 6, 10, 15, 17}
STOCK_IN = ("GiacenzaIniziale", "CarichiFornitore", "CarichiInterni", "AltriCarichi")
STOCK_OUT = ("ScarichiVendita", "ScarichiInterni", "AltriScarichi")

# The code as articles and movements carry it (three digits); the table is keyed by its last two,
# the form in which the programs look a code up.
VAT = [  # code, description, rate
    ("022", "Iva 22%", 22.0), ("010", "Iva 10%", 10.0), ("004", "Iva 4%", 4.0),
    ("041", "N.imp. art.41", 0.0), ("008", "N.imp. art.8", 0.0),
    ("015", "Escl. art.15", 0.0), ("090", "Esente art.10", 0.0),
]
VAT_RATE = {v[0]: v[2] for v in VAT}


def vat_key(code):
    """The table's code for an article's or a movement's VAT code, read as the article editor
    reads it (the number in two digits, cut to two) and as the documents do (the last two)."""
    editor = ("%02d" % int(code))[:2]
    assert editor == code[-2:], code
    return editor

ZONES = [("01", "Toscana"), ("02", "Centro Italia"), ("03", "Nord Italia"),
         ("04", "Sud e isole"), ("05", "Unione Europea"), ("06", "Extra UE")]

NATIONS = [("IT", "Italia"), ("DE", "Germania"), ("AT", "Austria"), ("CH", "Svizzera"),
           ("NL", "Paesi Bassi"), ("US", "Stati Uniti")]

AGENTS = [  # code, surname, name, zone
    ("000901", "Sereni", "Ottavio", "01"),
    ("000902", "Valfrè", "Lidia", "02"),
    ("000903", "Brancoli", "Dario", "03"),
    ("000904", "Export Wine Consulting S.r.l.", "", "05"),
]

PARTY_GROUPS = [
    ("000001", "Ristorazione e alberghi"), ("000002", "Enoteche e wine bar"),
    ("000003", "Distributori e grossisti"), ("000004", "Grande distribuzione"),
    ("000005", "Importatori esteri"), ("000006", "Privati e spaccio"),
    ("000007", "Fornitori di materiali"), ("000008", "Conferitori uve"),
]

PRICE_LISTS = [("01", "Listino ingrosso"), ("02", "Listino ristorazione"),
               ("03", "Listino spaccio"), ("04", "Listino export"),
               ("98", "Cauzione vuoti"), ("99", "Vendita vuoti")]

LABELS = {"02": {7: "Bott. omaggio", 8: "Bott. promoz."},
          "03": {1: "Val. omaggi", 2: "Val. promozioni", 3: "Casse vendute", 4: "Casse rese"}}

# ---------------------------------------------------------------------------
# Articles
# ---------------------------------------------------------------------------
FORMATS = {  # format: capacity, second description line, receipt text
    "0375": (0.375, "Mezza bottiglia 0,375 l", "0,375"),
    "0500": (0.5, "Bottiglia 0,5 l", "0,5"),
    "0750": (0.75, "Bottiglia 0,75 l", "0,75"),
    "1000": (1.0, "Bottiglia 1 l", "1 l"),
    "1500": (1.5, "Magnum 1,5 l", "1,5"),
    "5000": (5.0, "Latta 5 l", "5 l"),
}
PIECES = {"0375": 12, "0500": 12, "0750": 6, "1000": 12, "1500": 3, "5000": 4}
GROSS_KG = {"0375": 0.75, "0500": 0.9, "0750": 1.35, "1000": 1.6, "1500": 2.8, "5000": 5.4}

CATEGORIES = [  # code, description, subgroup
    ("CAT001", "Vino rosso DOC", "CAT"), ("CAT002", "Vino rosso DOCG", "CAT"),
    ("CAT003", "Vino bianco DOC", "CAT"), ("CAT004", "Vino rosso IGT", "CAT"),
    ("CAT005", "Vino bianco IGT", "CAT"), ("CAT006", "Vino rosato IGT", "CAT"),
    ("CAT007", "Vino spumante", "CAT"), ("CAT008", "Vino passito DOC", "CAT"),
    ("CAT009", "Vino bianco da tavola", "CAT"), ("CAT010", "Vino rosso da tavola", "CAT"),
    ("CAO001", "Olio extravergine di oliva", "CAO"),
]
# The categories' second description names them in the registers' 10-character category column.
REGISTER_NAMES = {"CAT008": "Passito", "CAT009": "Bianco VdT", "CAT010": "Rosso VdT", "CAO001": "Olio EVO"}
RESERVED = [("RIS001", "Uve da vinificare"), ("RIS002", "Mosti e vini in lavorazione")]
EMPTIES = [  # code, description, deposit price (list 98), sale price (list 99), opening stock
    ("VUO001", "Bottiglia 1 l a rendere", 0.10, 0.35, 3000),
    ("VUO002", "Cassa 12 bottiglie a rendere", 3.00, 6.50, 260),
    ("VUO003", "Damigiana 54 l", 8.00, 18.00, 40),
    ("VUO004", "Fusto inox 20 l", 30.00, 75.00, 24),
    ("VUO005", "Pallet EPAL", 10.00, 14.00, 60),
]

# Wine lines. vintages: {vintage: formats in bottle}; rule: a vintage is bottled so many
# years after its harvest, on month and day; bulk: the vintages held in bulk (None: a blend
# without vintage, bottled a little at a time); volume: bottles a year.
LINES = [
    dict(code="RCV", name="Rosso Colle Ventoso", tipo="DOC", cat="CAT001", colour="ROSSO",
         grado="13,5", sub="ROS", stat="RDOC", grape="UVASANGIO", price=7.80, stamp=True,
         volume=6200, share={"0375": 0.1, "0750": 0.8, "1500": 0.1},
         vintages={2018: "0750", 2019: "0750 1500", 2020: "0750 1500", 2021: "0750 1500",
                   2022: "0375 0750 1500",
                   2023: "0375 0750 1500", 2024: "0375 0750 1500"},
         rule=(2, 4, 8), short="Rosso C. Ventoso", bulk=[2023, 2024, 2025, 2026]),
    dict(code="RPL", name="Riserva Poggio Lungo", tipo="DOCG", cat="CAT002", colour="ROSSO",
         grado="14,0", sub="ROS", stat="RDCG", grape="UVASANGIO", price=16.50, stamp=True,
         volume=4800, share={"0750": 0.85, "1500": 0.15},
         vintages={2015: "0750 1500", 2016: "0750", 2017: "0750", 2018: "0750", 2019: "0750",
                   2020: "0750 1500",
                   2021: "0750 1500", 2022: "0750 1500", 2023: "0750 1500"},
         rule=(3, 4, 15), short="Ris. Poggio Lungo", bulk=[2022, 2023, 2024, 2025, 2026]),
    dict(code="SLB", name="Sangiovese Le Balze", tipo="IGT", cat="CAT004", colour="ROSSO",
         grado="13,0", sub="ROS", stat="RIGT", grape="UVASANGIO", price=5.20, stamp=False,
         volume=11500, share={"0750": 1.0},
         vintages={2020: "0750", 2021: "0750", 2022: "0750", 2023: "0750", 2024: "0750",
                   2025: "0750"},
         rule=(1, 6, 10), short="Sangiov. Le Balze", bulk=[2024, 2025, 2026]),
    dict(code="MCS", name="Merlot Campo dei Sassi", tipo="IGT", cat="CAT004", colour="ROSSO",
         grado="13,5", sub="ROS", stat="RIGT", grape="UVAMERLOT", price=8.40, stamp=False,
         volume=8000, share={"0750": 0.9, "1500": 0.1},
         vintages={2020: "0750", 2021: "0750", 2022: "0750", 2023: "0750 1500",
                   2024: "0750 1500", 2025: "0750 1500"},
         rule=(1, 9, 2), short="Merlot C. Sassi", bulk=[2024, 2025, 2026]),
    dict(code="RTV", name="Vino Rosso da Tavola", tipo="VDT", cat="CAT010", colour="ROSSO",
         grado="11,5", sub="ROS", stat="RVDT", grape="UVACANAIO", price=2.10, stamp=False,
         volume=14000, share={"1000": 1.0}, vintages={None: "1000"}, rule=None, short="Rosso da tavola",
         bulk=[None], bulk_sales=9000),
    dict(code="BCV", name="Bianco Colle Ventoso", tipo="DOC", cat="CAT003", colour="BIANCO",
         grado="12,5", sub="BIA", stat="BDOC", grape="UVATREBB", price=6.40, stamp=True,
         volume=6500, share={"0375": 0.15, "0750": 0.85},
         vintages={2021: "0750", 2022: "0750", 2023: "0375 0750", 2024: "0375 0750",
                   2025: "0375 0750"},
         rule=(1, 2, 11), short="Bianco C.Ventoso", bulk=[2024, 2025, 2026]),
    dict(code="VLS", name="Vermentino Le Sughere", tipo="IGT", cat="CAT005", colour="BIANCO",
         grado="12,5", sub="BIA", stat="BIGT", grape="UVAVERMEN", price=6.10, stamp=False,
         volume=6800, share={"0750": 1.0},
         vintages={2022: "0750", 2023: "0750", 2024: "0750", 2025: "0750"},
         rule=(1, 3, 11), short="Vermentino L.S.", bulk=[2024, 2025, 2026]),
    dict(code="TFC", name="Trebbiano Fonte Chiara", tipo="IGT", cat="CAT005", colour="BIANCO",
         grado="12,0", sub="BIA", stat="BIGT", grape="UVATREBB", price=4.60, stamp=False,
         volume=7000, share={"0750": 1.0},
         vintages={2022: "0750", 2023: "0750", 2024: "0750", 2025: "0750"},
         rule=(1, 3, 12), short="Trebbiano F.C.", bulk=[2024, 2025, 2026]),
    dict(code="RAU", name="Rosato Aurora", tipo="IGT", cat="CAT006", colour="ROSATO",
         grado="12,0", sub="RSA", stat="RSGT", grape="UVASANGIO", price=5.40, stamp=False,
         volume=5700, share={"0750": 1.0},
         vintages={2022: "0750", 2023: "0750", 2024: "0750", 2025: "0750"},
         rule=(1, 3, 13), short="Rosato Aurora", bulk=[2024, 2025, 2026]),
    dict(code="SCV", name="Spumante Brut Colle Ventoso", tipo="SPU", cat="CAT007", colour="BIANCO",
         grado="12,0", sub="SPU", stat="SPUM", grape="UVATREBB", price=7.20, stamp=False,
         volume=7500, share={"0750": 0.9, "1500": 0.1}, vintages={None: "0750 1500"},
         rule=None, short="Spumante C.V.", bulk=[None]),
    dict(code="SCM", name="Spumante Brut Millesimato", tipo="SPU", cat="CAT007", colour="BIANCO",
         grado="12,5", sub="SPU", stat="SPUM", grape="UVATREBB", price=11.00, stamp=False,
         volume=1200, share={"0750": 1.0}, vintages={v: "0750" for v in range(2019, 2023)},
         rule=(2, 5, 20), short="Spum. Millesimato", bulk=[]),
    dict(code="VSC", name="Vin Santo Colle Ventoso", tipo="DOC", cat="CAT008", colour="AMBRATO",
         grado="16,0", sub="DOL", stat="DOLC", grape="UVAMALVAS", price=14.00, stamp=True,
         volume=1800, share={"0375": 1.0},
         vintages={v: "0375" for v in range(2012, 2022)},
         rule=(5, 1, 21), short="Vin Santo C.V.", bulk=[None]),
    dict(code="BTV", name="Vino Bianco da Tavola", tipo="VDT", cat="CAT009", colour="BIANCO",
         grado="11,0", sub="BIA", stat="BVDT", grape="UVATREBB", price=2.00, stamp=False,
         volume=12500, share={"1000": 1.0}, vintages={None: "1000"}, rule=None, short="Bianco da tavola",
         bulk=[None], bulk_sales=6000),
]
LINE = {ln["code"]: ln for ln in LINES}

GRAPES = [("UVASANGIO", "Uve Sangiovese"), ("UVAMERLOT", "Uve Merlot"),
          ("UVACANAIO", "Uve Canaiolo nero"), ("UVACOLORI", "Uve Colorino"),
          ("UVATREBB", "Uve Trebbiano toscano"), ("UVAVERMEN", "Uve Vermentino"),
          ("UVAMALVAS", "Uve Malvasia bianca")]

# dry goods: code, description, group, subgroup, unit, cost, supplier key, opening stock
DRY = [
    ("BOTBOR0375", "Bottiglia bordolese 0,375", "VET", "NR", 0.30, "vetro", 6000),
    ("BOTBOR0750", "Bottiglia bordolese 0,75", "VET", "NR", 0.38, "vetro", 30000),
    ("BOTBOR1500", "Bottiglia bordolese magnum 1,5", "VET", "NR", 1.20, "vetro", 1200),
    ("BOTREN0750", "Bottiglia renana 0,75", "VET", "NR", 0.36, "vetro", 18000),
    ("BOTSPU0750", "Champagnotta 0,75", "VET", "NR", 0.65, "vetrospec", 6000),
    ("BOTSPU1500", "Champagnotta magnum 1,5", "VET", "NR", 1.80, "vetrospec", 300),
    ("BOTLIT1000", "Bottiglia vetro 1 l", "VET", "NR", 0.32, "vetro", 6000),
    ("BOTVSC0375", "Bottiglia Vin Santo 0,375", "VET", "NR", 0.55, "vetrospec", 1500),
    ("TAPSUG4924", "Tappo sughero monopezzo 49x24", "TAP", "NR", 0.45, "sughero", 20000),
    ("TAPTEC4424", "Tappo tecnico 44x24", "TAP", "NR", 0.12, "sughero", 20000),
    ("TAPFUNGO", "Tappo a fungo per spumante", "TAP", "NR", 0.20, "sughero", 5000),
    ("GABBIETTA", "Gabbietta per spumante", "TAP", "NR", 0.05, "capsule", 5000),
    ("TAPVITE28", "Tappo a vite 28 mm", "TAP", "NR", 0.04, "capsule", 8000),
    ("CAPSTAGNO", "Capsula stagnola spumante", "TAP", "NR", 0.09, "capsule", 5000),
    ("CAPPVC", "Capsula termoretraibile", "TAP", "NR", 0.03, "capsule", 40000),
    ("CART6", "Cartone 6 bottiglie 0,75", "IMB", "NR", 0.55, "cartoni", 4000),
    ("CART12", "Cartone 12 mezze bottiglie", "IMB", "NR", 0.45, "cartoni", 600),
    ("CART3M", "Cartone 3 magnum", "IMB", "NR", 0.90, "cartoni", 300),
    ("CART6SPU", "Cartone 6 spumanti", "IMB", "NR", 0.70, "cartoni", 800),
    ("FILMEST", "Film estensibile (rotolo)", "IMB", "NR", 18.00, "cartoni", 20),
]
for ln in LINES:
    labels = max(500, round(ln["volume"] * 0.5 / 500) * 500)
    DRY.append(("ETI" + ln["code"], "Etichetta " + ln["short"], "ETI", "NR", 0.06, "etichette", labels))
    DRY.append(("CET" + ln["code"], "Retroetich. " + ln["short"], "ETI", "NR", 0.04, "etichette", labels))

SHOP_ITEMS = [  # code, description, subgroup, unit, cost, shop price, supplier key, VAT
    ("GRAPPA050", "Grappa di Sangiovese 0,5 l", "GAS", "BT", 9.50, 19.00, "distilleria", "022"),
    ("GRAPPA020", "Grappa di Sangiovese 0,2 l", "GAS", "BT", 4.80, 9.50, "distilleria", "022"),
    ("ACETO050", "Aceto di vino rosso 0,5 l", "GAS", "BT", 2.10, 4.50, "distilleria", "022"),
    ("CAVATAPPI", "Cavatappi a leva", "ACC", "NR", 4.20, 9.90, "accessori", "022"),
    ("SALVAVINO", "Tappo salvavino", "ACC", "NR", 1.10, 2.90, "accessori", "022"),
    ("CALICE", "Calice da degustazione", "ACC", "NR", 2.40, 5.50, "accessori", "022"),
    ("SHOPPER2", "Borsa porta 2 bottiglie", "ACC", "NR", 0.80, 2.00, "accessori", "022"),
    ("CANTINET6", "Cantinetta legno 6 bottiglie", "ACC", "NR", 14.00, 32.00, "accessori", "022"),
    ("DECANTER", "Decanter in vetro", "ACC", "NR", 11.00, 24.00, "accessori", "022"),
    ("GREMBIULE", "Grembiule da sommelier", "ACC", "NR", 6.50, 15.00, "accessori", "022"),
    ("TAGLIERE", "Tagliere in legno d'ulivo", "ACC", "NR", 9.00, 21.00, "accessori", "022"),
    ("GRAPPARIS", "Grappa di Riserva 0,5 l", "GAS", "BT", 13.00, 26.00, "distilleria", "022"),
    ("GUIDAVINI", "Guida ai vini del territorio", "ACC", "NR", 8.00, 15.00, "accessori", "004"),
]
OILS = [  # code, description, format, cost, list 01 price
    ("OLEVO0500", "Olio extravergine 0,5 l", "0500", 5.40, 8.50),
    ("OLEVO5000", "Olio extravergine latta 5 l", "5000", 42.00, 62.00),
]

# ---------------------------------------------------------------------------
# Customers and suppliers
# ---------------------------------------------------------------------------
# kind: H horeca, E wine shop, D distributor, G large retail, X importer,
#       B bulk buyer, P counter customers; suppliers carry a supplier key.
CUSTOMERS = [
    ("Clienti al banco (spaccio)", "P", "Piazza del Mercato 3", TOWN, PROV, CAP, "IT"),
    ("Trattoria Il Pozzo Antico", "H", "Via del Pozzo 4", "Siena", "SI", "53100", "IT"),
    ("Ristorante La Loggetta", "H", "Piazza Grande 9", "Arezzo", "AR", "52100", "IT"),
    ("Osteria dei Tre Archi", "H", "Via dei Tre Archi 21", "Firenze", "FI", "50122", "IT"),
    ("Hotel Belvedere dei Colli", "H", "Viale Panoramico 2", "Montepulciano", "SI", "53045", "IT"),
    ("Agriturismo Podere Gelsomino", "H", "Località Gelsomino 1", "Pienza", "SI", "53026", "IT"),
    ("Ristorante Il Melograno", "H", "Via Cavour 88", "Perugia", "PG", "06121", "IT"),
    ("Trattoria Da Checco al Ponte", "H", "Lungarno Sud 14", "Pisa", "PI", "56125", "IT"),
    ("Pizzeria Forno a Legna Stella", "H", "Via Mazzini 33", "Grosseto", "GR", "58100", "IT"),
    ("Hotel Le Terrazze sul Mare", "H", "Lungomare Etrusco 5", "Livorno", "LI", "57123", "IT"),
    ("Ristorante Vecchia Dogana", "H", "Via della Dogana 7", "Roma", "RM", "00186", "IT"),
    ("Bistrot Corte Sconta", "H", "Corso Garibaldi 61", "Bologna", "BO", "40121", "IT"),
    ("Locanda del Viandante", "H", "Via Francigena 120", "Viterbo", "VT", "01100", "IT"),
    ("Ristorante Terra e Fuoco", "H", "Via Toledo 212", "Napoli", "NA", "80134", "IT"),
    ("Osteria del Borgo Fiorito", "H", "Via del Borgo 3", "Lucca", "LU", "55100", "IT"),
    ("Enoteca La Botte Piccola", "E", "Via Banchi di Sopra 40", "Siena", "SI", "53100", "IT"),
    ("Enoteca Il Calice d'Oro", "E", "Via dei Neri 17", "Firenze", "FI", "50122", "IT"),
    ("Wine bar Tannino", "E", "Via Tortona 25", "Milano", "MI", "20144", "IT"),
    ("Enoteca Vini e Sapori", "E", "Corso Vittorio Emanuele 150", "Torino", "TO", "10121", "IT"),
    ("Enoteca Le Cantine del Porto", "E", "Calata del Porto 8", "Genova", "GE", "16126", "IT"),
    ("Vineria Il Grappolo", "E", "Via San Vitale 12", "Bologna", "BO", "40125", "IT"),
    ("Enoteca Bacco e Cerere", "E", "Via del Corso 301", "Roma", "RM", "00186", "IT"),
    ("Enoteca Fondaco", "E", "Riva del Vin 30", "Venezia", "VE", "30125", "IT"),
    ("Distribuzione Vini Tirrena S.r.l.", "D", "Via dell'Industria 45", "Prato", "PO", "59100", "IT"),
    ("Bevande Adriatiche S.p.A.", "D", "Via Emilia Est 900", "Rimini", "RN", "47921", "IT"),
    ("Grossisti Riuniti Lombardi S.r.l.", "D", "Via dei Trasporti 18", "Brescia", "BS", "25125", "IT"),
    ("Horeca Service Centro S.r.l.", "D", "Via Tiburtina 1200", "Roma", "RM", "00131", "IT"),
    ("Supermercati Girasole S.p.A.", "G", "Via del Commercio 2", "Empoli", "FI", "50053", "IT"),
    ("Market Tre Valli S.r.l.", "G", "Strada Provinciale 11", "Foligno", "PG", "06034", "IT"),
    ("Weinhandel Sonnenhang GmbH", "X", "Lindenstrasse 14", "Monaco di Baviera", "", "80331", "DE"),
    ("Vinothek Alpenblick KG", "X", "Hauptplatz 6", "Innsbruck", "", "6020", "AT"),
    ("Cave du Lac SA", "X", "Rue du Lac 22", "Losanna", "", "1003", "CH"),
    ("Wijnhuis De Zeven Linden BV", "X", "Lindengracht 77", "Amsterdam", "", "1015", "NL"),
    ("Blue Harbor Wine Imports LLC", "X", "480 Harbor Street", "Boston", "", "02110", "US"),
    ("Vini e Mosti del Borgo S.r.l.", "B", "Via delle Cantine 5", "Poggibonsi", "SI", "53036", "IT"),
    ("Fattoria Poggio ai Lecci", "B", "Località I Lecci 2", "Castelnuovo", "SI", "53019", "IT"),
]
SUPPLIERS = [  # name, supplier key, address, town, province, postcode
    ("Vetraria Monte Albano S.p.A.", "vetro", "Via delle Fornaci 30", "Empoli", "FI", "50053"),
    ("Vetri Speciali Adriatica S.r.l.", "vetrospec", "Via del Vetro 3", "Ancona", "AN", "60131"),
    ("Sugheri del Tirreno S.r.l.", "sughero", "Via del Sughero 11", "Tempio Pausania", "SS", "07029"),
    ("Capsulificio Alta Valle S.r.l.", "capsule", "Via Artigiani 8", "Alba", "CN", "12051"),
    ("Arti Grafiche La Pergola S.n.c.", "etichette", "Via Gutenberg 5", "Colle di Val d'Elsa", "SI", "53034"),
    ("Cartotecnica Fiordaliso S.r.l.", "cartoni", "Via della Carta 19", "Lucca", "LU", "55100"),
    ("Consorzio Vini Colle Ventoso", "contrassegni", "Piazza del Comune 1", TOWN, PROV, CAP),
    ("Az. Agr. Poggio Fiorito", "uve", "Località Poggio Fiorito", TOWN, PROV, CAP),
    ("Az. Agr. Le Tre Querce", "uve", "Strada delle Querce 7", "Sinalunga", "SI", "53048"),
    ("Az. Agr. Fonte alla Lepre", "uve", "Località Fonte alla Lepre", "Asciano", "SI", "53041"),
    ("Frantoio Colli d'Argento", "olio", "Via del Frantoio 2", "Montalcino", "SI", "53024"),
    ("Distilleria Valle Serena S.r.l.", "distilleria", "Via dell'Alambicco 4", "Bassano del Grappa",
     "VI", "36061"),
    ("Forniture Enologiche Gemini S.r.l.", "accessori", "Via Enologia 21", "Verona", "VR", "37135"),
]
# "Fattoria Poggio ai Lecci" is both a customer (bulk wine) and a grape grower.


# ---------------------------------------------------------------------------
# The world: articles, parties, prices
# ---------------------------------------------------------------------------
class World:
    def __init__(self):
        self.rnd = random.Random(SEED)
        self.art = {}          # code -> article dict (named ANGART fields + working data)
        self.parties = []      # dicts: code, name, kinds ("C", "F"), ...
        self.prices = {}       # (deposit, article, list) -> price
        self.codes = []        # additional codes: (code, kind, party, article)
        self.moves = []        # movements: RecMovmag fields, "_doc", "_reg", "_seq"
        self.stock = defaultdict(float)      # (deposit, article) -> quantity
        self.seq = 0                         # creation order of documents, movements, events

    # -- articles -----------------------------------------------------------
    def add_art(self, code, descr, descr2="", **kw):
        assert code not in self.art, code
        a = dict(CodArt=code, DescrArt=descr, DescrArt2=descr2)
        a.update(kw)
        self.art[code] = a
        return a


def bottling_date(line, vintage):
    years, month, day = line["rule"]
    d = dt.date(vintage + years, month, day)
    while d.weekday() >= 5:
        d = days(d, 1)
    return d


TIPO_LABEL = {"DOC": "DOC", "DOCG": "DOCG", "IGT": "IGT", "VDT": "VdT", "SPU": "Spumante"}
BULK_NAME = {"RTV": "Rosso da tavola sfuso", "BTV": "Bianco da tavola sfuso",
             "SCV": "Base spumante", "VSC": "Vin Santo in caratelli"}


def money(x):
    return round(x * 20) / 20.0          # prices end in 0 or 5 cents


def bottle_code(line, vintage, fmt):
    return line["code"] + ("NV" if vintage is None else str(vintage)) + fmt


def bulk_code(line, vintage):
    if None in line["bulk"]:
        return line["code"] + "SF"
    return line["code"] + str(vintage) + "SF"


def build_articles(w):
    for ln in LINES:
        ln["litres_per_bottle"] = sum(s * FORMATS[f][0] for f, s in ln["share"].items())
    newest = {ln["code"]: max((v for v in ln["vintages"] if v is not None), default=None)
              for ln in LINES}

    # pseudo-articles of group "TV"
    for code, descr, sub in CATEGORIES:
        w.add_art(code, descr, REGISTER_NAMES.get(code, descr.replace("Vino ", "").capitalize()),
                  GruppoMerc="TV", SottogruppoMerc=sub, UnMisPrinc="LT", kind="pseudo")
    for code, descr in RESERVED:
        w.add_art(code, descr, "Vinificazione", GruppoMerc="TV", SottogruppoMerc="R",
                  UnMisPrinc="KG", kind="pseudo")
    for fmt, (cap, d2, _) in FORMATS.items():
        w.add_art("FRM" + fmt, f"Formato {cap:g} l".replace(".", ","), d2,
                  GruppoMerc="TV", SottogruppoMerc="FRM", UnMisPrinc="BT", Capacita=cap,
                  PesoNetto=cap, kind="pseudo")
    for sub, what in (("CIA", "acquisti"), ("CIV", "vendite")):
        for fmt in ("0375", "0750", "1500"):
            w.add_art(sub + fmt, f"Contrassegno {what} {FORMATS[fmt][2]} l",
                      "Contrassegno Iva", GruppoMerc="TV", SottogruppoMerc=sub,
                      UnMisPrinc="NR", UnMisSec="22", Capacita=FORMATS[fmt][0], CodIvaArt="015",
                      CostoStandard=0.02, kind="stamp",
                      supplier_key="contrassegni" if sub == "CIA" else None)
    for code, descr, deposit_price, sale_price, opening in EMPTIES:
        w.add_art(code, descr, "Vuoto a rendere", GruppoMerc="TV", SottogruppoMerc="VUO",
                  UnMisPrinc="NR", CodIvaArt="022", ContropRicavi="5101005",
                  CostoStandard=round(sale_price * 0.6, 2), kind="empty", opening=opening,
                  supplier_key={"VUO001": "vetro", "VUO003": "accessori",
                                "VUO004": "accessori"}.get(code, "cartoni"))
        w.prices[("000", code, "98")] = deposit_price
        w.prices[("000", code, "99")] = sale_price

    # wines in bottle
    for ln in LINES:
        for vintage, fmts in ln["vintages"].items():
            for fmt in fmts.split():
                cap, d2, fshort = FORMATS[fmt]
                code = bottle_code(ln, vintage, fmt)
                vv = "" if vintage is None else str(vintage)
                base = ln["price"] * {"0375": 0.58, "0750": 1.0, "1000": 1.0, "1500": 2.25}[fmt]
                age = 0 if vintage is None else max(0, newest[ln["code"]] - 1 - vintage)
                p01 = money(base * (1 + 0.07 * age))
                stamp = ("CIV" + fmt) if ln["stamp"] else ""
                a = w.add_art(
                    code, (ln["name"] + " " + vv).strip(), d2 + " - " + TIPO_LABEL[ln["tipo"]],
                    UnMisPrinc="BT", Capacita=cap, PesoLordo=GROSS_KG[fmt], PesoNetto=cap,
                    GruppoMerc="VI", SottogruppoMerc=ln["sub"], CodStatistico=ln["stat"],
                    CodIvaArt="022", ContropRicavi="5101001", CodCategoria=ln["cat"],
                    MaxMesiInvenduto="24", CostoStandard=round(base * 0.42, 2),
                    CodContrVendita=stamp, GradoColore=f"{ln['grado']:<6}{ln['colour']}",
                    TipoVino=ln["tipo"], AnnoProd=vv, PezziConfezione=PIECES[fmt],
                    NomenclaturaComb="22041000" if ln["tipo"] == "SPU" else "22042100",
                    DescrScontrino=" ".join(x for x in (ln["short"], vv[2:], fshort) if x),
                    GestioneLotti="1" if vintage is not None else "",
                    kind="bottle", line=ln["code"], vintage=vintage, fmt=fmt)
                if fmt == "1000":
                    a["CodVuoto"], a["CodContenitore"] = "VUO001", "VUO002"
                a["MassaUnitaria"] = GROSS_KG[fmt]
                for lst, k in (("01", 1.0), ("02", 1.15), ("04", 0.95)):
                    w.prices[("000", code, lst)] = money(p01 * k)
                w.prices[("001", code, "03")] = money(p01 * 1.75)
    # wines in bulk
    for ln in LINES:
        for vintage in ln["bulk"]:
            code = bulk_code(ln, vintage)
            if vintage is None:
                descr = BULK_NAME[ln["code"]]
            else:
                descr = f"{ln['short']} {vintage} sfuso"
            p = money(max(1.2, ln["price"] * 0.30))
            w.add_art(code, descr, "Vino sfuso in litri", UnMisPrinc="LT", Capacita=1.0,
                      PesoNetto=1.0, GruppoMerc="VS",
                      SottogruppoMerc={"SPU": "BIA", "DOL": "BIA"}.get(ln["sub"], ln["sub"]),
                      CodStatistico="SFUS", CodIvaArt="022", ContropRicavi="5101002",
                      CodCategoria=ln["cat"], CodContrVendita="SFUSO",
                      GradoColore=f"{ln['grado']:<6}{ln['colour']}", TipoVino=ln["tipo"],
                      AnnoProd="" if vintage is None else str(vintage),
                      CostoStandard=round(p * 0.7, 2), kind="bulk", line=ln["code"],
                      vintage=vintage)
            if ln.get("bulk_sales"):
                w.art[code]["CodContenitore"] = "VUO003"
                w.prices[("000", code, "01")] = {"RTV": 1.30, "BTV": 1.20}[ln["code"]]
                w.prices[("000", code, "02")] = {"RTV": 1.60, "BTV": 1.50}[ln["code"]]
    # grapes, dry goods, oil, shop
    for code, descr in GRAPES:
        w.add_art(code, descr, "Uve da vinificare", UnMisPrinc="KG", GruppoMerc="UV",
                  SottogruppoMerc="UVA", CodStatistico="UVE", CodIvaArt="010",
                  CodCategoria="RIS001", CostoStandard=0.60 if code == "UVASANGIO" else 0.55,
                  kind="grape", supplier_key="uve")
    for code, descr, sub, unit, cost, skey, opening in DRY:
        w.add_art(code, descr, "", UnMisPrinc=unit, GruppoMerc="MC", SottogruppoMerc=sub,
                  CodStatistico="MATC", CodIvaArt="022", CostoStandard=cost,
                  kind="dry", supplier_key=skey, opening=opening)
    for code, descr, fmt, cost, p01 in OILS:
        cap = FORMATS[fmt][0]
        w.add_art(code, descr, FORMATS[fmt][1] + " - Olio EVO", UnMisPrinc="BT", Capacita=cap,
                  PesoNetto=cap, PesoLordo=GROSS_KG[fmt], GruppoMerc="OL", SottogruppoMerc="EVO",
                  CodStatistico="OLIO", CodIvaArt="004", ContropRicavi="5101003",
                  CodCategoria="CAO001", CostoStandard=cost, PezziConfezione=PIECES[fmt],
                  NomenclaturaComb="15092000", DescrScontrino=descr[:25].rstrip(),
                  kind="oil", supplier_key="olio", fmt=fmt)
        w.prices[("000", code, "01")] = p01
        w.prices[("000", code, "02")] = money(p01 * 1.15)
        w.prices[("001", code, "03")] = money(p01 * 1.6)
    for code, descr, sub, unit, cost, shop_price, skey, vat in SHOP_ITEMS:
        w.add_art(code, descr, "", UnMisPrinc=unit, GruppoMerc="PS", SottogruppoMerc=sub,
                  CodStatistico="SPAC", CodIvaArt=vat, ContropRicavi="5101004",
                  CostoStandard=cost, DescrScontrino=descr[:25].rstrip(), kind="shop",
                  supplier_key=skey)
        w.prices[("001", code, "03")] = shop_price


def build_parties(w):
    rnd = w.rnd
    code = 0
    vat_offices = ["052", "048", "051", "021", "058", "046", "100", "037"]

    def vat_it():
        return piva("0" + "".join(str(rnd.randrange(10)) for _ in range(6)) + rnd.choice(vat_offices))

    foreign_vat = {"DE": lambda: "DE" + "".join(str(rnd.randrange(10)) for _ in range(9)),
                   "AT": lambda: "ATU" + "".join(str(rnd.randrange(10)) for _ in range(8)),
                   "CH": lambda: "CHE" + "".join(str(rnd.randrange(10)) for _ in range(9)),
                   "NL": lambda: "NL" + "".join(str(rnd.randrange(10)) for _ in range(9)) + "B01",
                   "US": lambda: ""}
    zone_of_prov = {"SI": "01", "AR": "01", "FI": "01", "PI": "01", "GR": "01", "LI": "01",
                    "LU": "01", "PO": "01", "PG": "02", "RM": "02", "VT": "02", "AN": "02",
                    "NA": "04", "MI": "03", "TO": "03", "GE": "03", "BO": "03", "VE": "03",
                    "RN": "03", "BS": "03", "SS": "04", "CN": "03", "VI": "03", "VR": "03"}
    agent_of_zone = {"01": "000901", "02": "000902", "03": "000903", "04": "000902",
                     "05": "000904", "06": "000904"}
    group_of_kind = {"H": "000001", "E": "000002", "D": "000003", "G": "000004",
                     "X": "000005", "P": "000006", "B": "000003"}
    list_of_kind = {"H": "2", "E": "2", "D": "1", "G": "1", "X": "4", "P": "3", "B": "1"}
    by_name = {}
    for name, kind, addr, town, prov, cap, nation in CUSTOMERS:
        code += 1
        zone = zone_of_prov.get(prov) or ("05" if nation in ("DE", "AT", "NL") else "06")
        p = dict(code=f"{code:06d}", name=name, kinds=["C"], ckind=kind, addr=addr, town=town,
                 prov=prov, cap=cap, nation=nation, zone=zone,
                 agent="" if kind == "P" else agent_of_zone[zone],
                 group=group_of_kind[kind], listino=list_of_kind[kind],
                 disc1={"H": rnd.choice([0.0, 0.0, 3.0, 5.0]), "E": rnd.choice([5.0, 8.0, 10.0]),
                        "D": rnd.choice([8.0, 10.0, 12.0]), "G": 15.0, "X": rnd.choice([0.0, 5.0]),
                        "P": 0.0, "B": 0.0}[kind],
                 disc2=5.0 if kind == "G" else 0.0,
                 vat=vat_it() if nation == "IT" else foreign_vat[nation](),
                 exempt={"IT": "", "DE": "041", "AT": "041", "NL": "041", "CH": "008", "US": "008"}[nation])
        if kind == "P":
            p["vat"] = ""
        w.parties.append(p)
        by_name[name] = p
    code = 200
    for name, skey, addr, town, prov, cap in SUPPLIERS:
        code += 1
        w.parties.append(dict(code=f"{code:06d}", name=name, kinds=["F"], skey=skey, addr=addr,
                              town=town, prov=prov, cap=cap, nation="IT",
                              zone=zone_of_prov.get(prov, "01"), agent="",
                              group="000008" if skey == "uve" else "000007",
                              vat=vat_it()))
    both = by_name["Fattoria Poggio ai Lecci"]
    both["kinds"].append("F")
    both["skey"] = "uve"
    for p in w.parties:
        p["slug"] = "".join(ch for ch in p["name"].lower() if ch.isalnum())[:24]
    w.party = {p["code"]: p for p in w.parties}
    w.customers = [p for p in w.parties if "C" in p["kinds"]]
    w.suppliers = defaultdict(list)
    for p in w.parties:
        if "F" in p["kinds"]:
            w.suppliers[p["skey"]].append(p)
    # the articles' suppliers and the suppliers' own codes
    for a in w.art.values():
        skey = a.get("supplier_key")
        if not skey:
            continue
        sups = w.suppliers[skey]
        chosen = sups if skey == "uve" else sups[:1]
        a["CodFornitore"] = [int(s["code"]) for s in chosen[:4]] + [0] * (4 - len(chosen[:4]))
        own = []
        for s in chosen[:4]:
            if skey == "uve":
                own.append("")
                continue
            s["items"] = s.get("items", 0) + 1
            sc = "".join(word[0] for word in s["name"].split()[:3]).upper() + f"-{s['items'] * 10 + 1000:05d}"
            own.append(sc)
            w.codes.append((sc, "02", s["code"], a["CodArt"]))
        a["CodArtFornitore"] = own + [""] * (4 - len(own))


def build_codes(w):
    """EAN-13 for the bottled goods (restricted-circulation prefix "20": in-house codes);
    a few 12-digit codes still without their check digit; large-retail customers' codes."""
    n = 0
    retail = [p for p in w.customers if p["ckind"] == "G"]
    for a in w.art.values():
        if a["kind"] not in ("bottle", "oil", "shop"):
            continue
        n += 1
        body = "2034567" + f"{n:05d}"
        if a["kind"] == "shop" and n % 2 == 0:
            w.codes.append((body, "05", "", a["CodArt"]))       # check digit still missing
        else:
            w.codes.append((ean13(body), "05", "", a["CodArt"]))
        if a["kind"] == "bottle" and a["line"] in ("SLB", "TFC", "RAU", "RTV", "BTV"):
            for i, p in enumerate(retail):
                own = ("GS" if i == 0 else "MT") + f"{n * 7 + 1000:06d}"
                w.codes.append((own, "03", p["code"], a["CodArt"]))
    # the old codes of the 1 l bottles, kept when the codes changed
    for a in w.art.values():
        if a["kind"] == "bottle" and a["fmt"] == "1000":
            w.codes.append(("V" + a["CodArt"][:3] + "1L", "01", "", a["CodArt"]))


# ---------------------------------------------------------------------------
# Two years of warehouse movements
# ---------------------------------------------------------------------------
SERIES_TYPE = {"B": "B", "F": "F", "I": "", "C": ""}   # document kind -> TipoDocMov


class Doc:
    def __init__(self, w, series, reg_date, doc_date=None):
        w.seq += 1
        self.series, self.reg, self.date = series, reg_date, doc_date or reg_date
        self.seq, self.rows, self.number = w.seq, 0, None


def is_workday(d):
    return d.weekday() < 5 and (d.month, d.day) not in (
        (1, 1), (1, 6), (4, 25), (5, 1), (6, 2), (8, 15), (11, 1), (12, 8), (12, 25), (12, 26))


def workdays(first, last):
    d, out = first, []
    while d <= last:
        if is_workday(d):
            out.append(d)
        d = days(d, 1)
    return out


MONTH_WEIGHT = {1: 0.7, 2: 0.8, 3: 1.0, 4: 1.1, 5: 1.1, 6: 1.1, 7: 0.9, 8: 0.5, 9: 1.0,
                10: 1.1, 11: 1.3, 12: 1.6}


class Sim:
    def __init__(self, w):
        self.w, self.rnd = w, w.rnd
        self.queue = []
        self.days = workdays(days(START, 1), BASE)
        self.day_weights = [MONTH_WEIGHT[d.month] for d in self.days]
        self.lot = {}                  # article -> lot of its last bottling
        self.storno_left = 12
        self.held = defaultdict(float)      # (customer, empty) -> empties still at the customer

    # -- plumbing -------------------------------------------------------------
    def at(self, date, prio, fn, *args):
        if START <= date <= BASE:
            self.w.seq += 1
            heapq.heappush(self.queue, (date, prio, self.w.seq, fn, args))

    def run(self):
        while self.queue:
            date, _, _, fn, args = heapq.heappop(self.queue)
            fn(date, *args)

    def stock(self, dep, code):
        return self.w.stock[(dep, code)]

    def move(self, doc, dep, code, causal, qty, *, price=None, party=None,
             dep_contr="", storno=False, disc1=0.0, disc2=0.0, vat=None, row=None, reg=None):
        """One movement row; refuses (returns None) an unload that the stock cannot give."""
        w = self.w
        a = w.art[code]
        qty = round(qty, 3)
        if qty <= 0:
            return None
        sign = CAUSAL[causal][2]
        if storno:
            sign = {"1": "2", "2": "1"}.get(sign, sign)
        if sign == "2":
            if self.stock(dep, code) < qty - 1e-9:
                return None
            w.stock[(dep, code)] = round(self.stock(dep, code) - qty, 3)
        elif sign == "1":
            w.stock[(dep, code)] = round(self.stock(dep, code) + qty, 3)
        if price is None:
            price = a.get("CostoStandard", 0.0)
        value = r2(qty * price * (1 - disc1 / 100) * (1 - disc2 / 100))
        if row is None:
            # the rows of a document are numbered from 000, as the host numbers them
            row = doc.rows
            doc.rows += 1
        controp = CAUSAL[causal][4]
        m = dict(CodDep=dep, ProgrMov="000000", CodArt=code, _doc=doc, _reg=reg or doc.reg,
                 DepDocOrig=dep, StornoMov="1" if storno else "0", CodCausale=causal,
                 RigaDocOrig=f"{row:03d}", Lotto=self.lot.get(code, "") if a["kind"] == "bottle" else "",
                 DepContr=dep_contr, IndClFo={"1": "1", "2": "2"}.get(controp, "3"),
                 CodClFo=int(party["code"]) if party and controp in ("1", "2") else 0,
                 AgenteMov=party["agent"] if party and controp == "1" else "",
                 ZonaMov=party["zone"] if party and controp in ("1", "2") else "",
                 DescrMov=a["DescrArt"], QtaMov=qty, Prezzo=round(price, 4),
                 Sconto1=disc1, Sconto2=disc2, ValoreMov=value,
                 CodIva=vat if vat is not None else a.get("CodIvaArt", ""),
                 ContropRicavi=a.get("ContropRicavi", "") if controp == "1" else "",
                 ValoreValuta=value, CambioValuta=1.0)
        w.seq += 1
        m["_seq"] = w.seq
        w.moves.append(m)
        return m

    def buy(self, date, dep, code, qty, supplier=None, price=None):
        """A purchase of goods from their first supplier, registered on date."""
        a = self.w.art[code]
        sup = supplier or self.w.party["%06d" % a["CodFornitore"][0]]
        doc = Doc(self.w, "F", date, days(date, -self.rnd.randint(0, 3)))
        if price is None:
            price = round(a["CostoStandard"] * self.rnd.uniform(0.97, 1.04), 4)
        return self.move(doc, dep, code, "010", qty, price=price, party=sup), doc

    def ensure(self, date, dep, code, need, lot_size):
        """Goods bought just in time: registered some days before they are needed."""
        have = self.stock(dep, code)
        if have >= need:
            return
        qty = math.ceil((need - have) * 1.25 / lot_size) * lot_size
        when = max(days(START, 1), days(date, -self.rnd.randint(4, 10)))
        while not is_workday(when) and when > days(START, 1):
            when = days(when, -1)
        self.buy(when, dep, code, qty)

    # -- the calendar ---------------------------------------------------------
    def plan(self):
        w, rnd = self.w, self.rnd
        self.at(START, 0, self.opening)
        for year in (2025, 2026):
            self.at(dt.date(year, 9, 8), 2, self.harvest, year)
            self.at(dt.date(year, 11, 20), 1, self.oil_purchase)
            for month in (1, 7):
                self.at(self.first_workday(year, month, 5), 1, self.stamps_purchase)
        for ln in LINES:
            if ln["rule"] and ln["bulk"]:
                for v in ln["vintages"]:
                    if v is not None:
                        d = bottling_date(ln, v)
                        if START < d <= BASE:
                            self.at(d, 3, self.bottling, ln["code"], v)
        for year in (2024, 2025, 2026):
            for month in range(1, 13):
                d = self.first_workday(year, month, 1)
                if month % 2 == 1:
                    self.at(self.first_workday(year, month, 2), 3, self.bottling, "RTV", None)
                    self.at(self.first_workday(year, month, 3), 3, self.bottling, "BTV", None)
                if month in (3, 9):
                    self.at(self.first_workday(year, month, 10), 3, self.bottling, "SCV", None)
                self.at(d, 4, self.transfer)
                if month in (7, 8, 12):
                    self.at(self.first_workday(year, month, 15), 4, self.transfer)
                self.at(self.first_workday(year, month, 1), 1, self.shop_restock)
        self.at(dt.date(2025, 12, 31), 9, self.inventory)
        # customers' documents
        rates = {"H": 11, "E": 9, "D": 12, "G": 12, "X": 4, "B": 3, "P": 38}
        for p in w.customers:
            n = max(1, round(rates[p["ckind"]] * 2 * rnd.uniform(0.7, 1.3)))
            for d in sorted(rnd.choices(self.days, weights=self.day_weights, k=n)):
                self.at(d, 5, self.order, p["code"])
        for d in self.days + [x for x in (days(d, 1) for d in self.days) if x.weekday() == 5]:
            if rnd.random() < (0.75 if d.month in (7, 8, 12) else 0.5):
                self.at(d, 6, self.shop_day)
        for d in rnd.sample(self.days, 48):
            self.at(d, 8, self.samples)

    def first_workday(self, year, month, day):
        d = dt.date(year, month, day)
        while not is_workday(d):
            d = days(d, 1)
        return d

    # -- events ---------------------------------------------------------------
    def opening(self, date):
        w, rnd = self.w, self.rnd
        doc = Doc(w, "I", date)
        shop_doc = Doc(w, "I", date)
        for ln in LINES:
            prod = self.production(ln)
            # bulk wine held at the start: the vintages still to bottle, or some months of a blend
            for v in ln["bulk"]:
                code = bulk_code(ln, v)
                if v is None:
                    need = prod * (9.5 / 12) * 1.2
                elif v <= 2024:
                    need = prod
                else:
                    continue
                self.move(doc, "000", code, "001", round(need))
            vintages = sorted(v for v in ln["vintages"] if v is not None)
            bottled = [v for v in vintages if bottling_date(ln, v) <= START]
            current = bottled[-1] if bottled else None
            later = [bottling_date(ln, v) for v in vintages if bottling_date(ln, v) > START]
            months = min(14, max(2, ((later[0] - START).days / 30.4) if later else 24))
            for v, fmts in sorted(ln["vintages"].items(), key=lambda kv: (kv[0] is None, kv[0] or 0)):
                for fmt in fmts.split():
                    code = bottle_code(ln, v, fmt)
                    pieces = PIECES[fmt]
                    yearly = ln["volume"] * ln["share"][fmt]
                    if v is None:
                        m = 6 if ln["code"] == "SCV" else 2.2
                        qty = yearly * m / 12
                    elif v == current:
                        qty = yearly * months / 12 * (0.55 if ln["code"] == "SCM" else 1.25)
                    elif v in bottled:
                        qty = yearly * rnd.uniform(0.01, 0.05) * (0.6 if ln["code"] == "SCM" else 1)
                    else:
                        continue
                    if v is not None:
                        self.lot[code] = "L" + bottling_date(ln, v).strftime("%y%m%d")
                    else:
                        self.lot[code] = ""
                    self.move(doc, "000", code, "001", max(pieces, round(qty / pieces) * pieces))
                    if v is None or v == current:
                        if fmt in ("0750", "1000") or ln["code"] in ("VSC",):
                            self.move(shop_doc, "001", code, "001", pieces * rnd.randint(3, 6))
        for a in w.art.values():
            if a["kind"] in ("dry", "empty") and a.get("opening"):
                self.move(doc, "000", a["CodArt"], "001", a["opening"])
        for code, qty in (("CIA0375", 1500), ("CIA0750", 6000), ("CIA1500", 400),
                          ("OLEVO0500", 240), ("OLEVO5000", 32)):
            self.move(doc, "000", code, "001", qty)
        for code, qty in (("OLEVO0500", 24), ("OLEVO5000", 4)):
            self.move(shop_doc, "001", code, "001", qty)
        for item in SHOP_ITEMS:
            self.move(shop_doc, "001", item[0], "001", rnd.randint(12, 48))

    @staticmethod
    def production(ln):
        return ln["volume"] * ln["litres_per_bottle"] * 1.04 + ln.get("bulk_sales", 0)

    def harvest(self, date, year):
        """Each wine's grapes come in on two or three days; the new wine is loaded the same day."""
        rnd = self.rnd
        for i, ln in enumerate(LINES):
            if not ln["bulk"]:
                continue
            litres = self.production(ln)
            yield_ = 0.35 if ln["code"] == "VSC" else 0.70
            first = dt.date(year, 9, 22 if ln["colour"] == "ROSSO" else 8) + dt.timedelta(days=i % 5)
            n = rnd.randint(2, 3)
            for k in range(n):
                d = days(first, 4 * k)
                while not is_workday(d):
                    d = days(d, 1)
                kg = round(litres / yield_ / n / 10) * 10
                self.at(d, 2, self.harvest_day, ln["code"], year, kg, yield_, i + k, k == 0)

    def harvest_day(self, date, line_code, year, kg, yield_, turn, first):
        w = self.w
        ln = LINE[line_code]
        target = bulk_code(ln, None if None in ln["bulk"] else year)
        grapes = [(ln["grape"], kg)]
        if line_code in ("RCV", "RTV") and first:
            grapes = [(ln["grape"], round(kg * 0.9 / 10) * 10), ("UVACOLORI", round(kg * 0.1 / 10) * 10)]
        growers = w.suppliers["uve"]
        doc = Doc(w, "I", date)
        for grape, q in grapes:
            own = round(q * 0.7 / 10) * 10
            self.move(doc, "000", grape, "020", own)
            price = {"UVASANGIO": 0.80, "UVAMALVAS": 0.90}.get(grape, 0.65)
            self.buy(date, "000", grape, q - own, supplier=growers[turn % len(growers)], price=price)
        for grape, q in grapes:
            self.move(doc, "000", grape, "210", q)
        self.move(doc, "000", target, "220", round(sum(q for _, q in grapes) * yield_))

    def bottling(self, date, line_code, vintage):
        w = self.w
        ln = LINE[line_code]
        bulk = bulk_code(ln, vintage)
        have = self.stock("000", bulk)
        if None in ln["bulk"]:
            runs = {"RTV": 6, "BTV": 6, "SCV": 2}.get(line_code, 1)
            litres = min(have, ln["volume"] * ln["litres_per_bottle"] / runs * 1.05)
        else:
            litres = have
        litres *= 0.995                       # what the bottling loses
        plan = []
        for fmt, share in ln["share"].items():
            code = bottle_code(ln, vintage, fmt)
            if code not in w.art:
                continue
            cap, pieces = FORMATS[fmt][0], PIECES[fmt]
            n = int(litres * share / cap / pieces) * pieces
            if n > 0:
                plan.append((code, fmt, n))
        if not plan:
            return
        used = sum(n * FORMATS[fmt][0] for _, fmt, n in plan)
        loss = round(min(have - used, used * 0.005), 1)
        # materials of each bottle
        need = defaultdict(float)
        for code, fmt, n in plan:
            for mat, per in self.materials(ln, fmt):
                need[mat] += n * per
        for mat, q in need.items():
            lot_size = 1 if mat == "FILMEST" else 500
            self.ensure(date, "000", mat, math.ceil(q), lot_size)
        doc = Doc(w, "I", date)
        lot = "L" + date.strftime("%y%m%d")
        self.move(doc, "000", bulk, "240", round(used, 3))
        if loss > 0:
            self.move(doc, "000", bulk, "250", loss)
        for code, fmt, n in plan:
            self.lot[code] = lot
            self.move(doc, "000", code, "245", n)
        for mat, q in need.items():
            self.move(doc, "000", mat, "241", math.ceil(q))

    @staticmethod
    def materials(ln, fmt):
        spum = ln["code"] in ("SCV", "SCM")
        if fmt == "1000":
            glass = "BOTLIT1000"
        elif ln["code"] == "VSC":
            glass = "BOTVSC0375"
        elif spum:
            glass = "BOTSPU" + fmt
        elif ln["colour"] in ("BIANCO", "ROSATO") and fmt == "0750":
            glass = "BOTREN0750"
        else:
            glass = "BOTBOR" + fmt
        out = [(glass, 1), ("ETI" + ln["code"], 1), ("CET" + ln["code"], 1)]
        if spum:
            out += [("TAPFUNGO", 1), ("GABBIETTA", 1), ("CAPSTAGNO", 1)]
        elif fmt == "1000":
            out += [("TAPVITE28", 1)]
        else:
            out += [("TAPSUG4924" if ln["tipo"] in ("DOC", "DOCG") else "TAPTEC4424", 1), ("CAPPVC", 1)]
        if fmt != "1000":
            carton = {"0375": "CART12", "0750": "CART6SPU" if spum else "CART6", "1500": "CART3M"}[fmt]
            out.append((carton, 1 / PIECES[fmt]))
        out.append(("FILMEST", 1 / 600))
        return out

    # which bottles a customer gets: the oldest vintage in stock, library vintages
    # (more than a year older than the newest in stock) only for wine shops
    def pick(self, dep, line_code, fmt, library):
        ln = LINE[line_code]
        codes = [bottle_code(ln, v, fmt) for v in sorted(ln["vintages"], key=lambda v: v or 0)
                 if fmt in ln["vintages"][v].split()]
        codes = [c for c in codes if self.stock(dep, c) > 0]
        if not codes:
            return None
        if not library:
            newest = self.w.art[codes[-1]]["vintage"]
            if newest is not None:
                codes = [c for c in codes if self.w.art[c]["vintage"] >= newest - 1]
        return codes[0]

    ASSORTMENT = {
        "H": {"RCV": 5, "SLB": 4, "BCV": 4, "VLS": 3, "RAU": 2, "TFC": 2, "SCV": 2, "RPL": 1,
              "MCS": 1, "OIL": 0.5},
        "E": {"RPL": 4, "RCV": 4, "MCS": 3, "VSC": 2, "SCM": 1, "BCV": 2, "VLS": 2, "SLB": 1,
              "SCV": 2, "OIL": 1},
        "D": {"RCV": 5, "SLB": 5, "BCV": 4, "VLS": 3, "TFC": 3, "RAU": 3, "SCV": 3, "MCS": 2,
              "RTV": 3, "BTV": 3},
        "G": {"SLB": 5, "TFC": 4, "RAU": 3, "RTV": 4, "BTV": 4},
        "X": {"RCV": 5, "RPL": 3, "SLB": 4, "MCS": 2, "BCV": 3, "VLS": 2, "SCV": 2, "VSC": 1},
    }
    ROWS = {"H": (2, 4), "E": (3, 6), "D": (3, 6), "G": (2, 4), "X": (3, 7)}
    CARTONS = {"H": (1, 4), "E": (1, 3), "D": (5, 30), "G": (20, 60), "X": (20, 100)}

    def order(self, date, pcode):
        w, rnd = self.w, self.rnd
        p = w.party[pcode]
        kind = p["ckind"]
        doc = Doc(w, "B", date)
        listino = "0" + p["listino"]
        vat = p["exempt"] or None
        rows = []
        if kind == "P":            # bulk wine in demijohns, sold at the cellar
            code = rnd.choice(["RTVSF", "RTVSF", "BTVSF"])
            rows.append((code, 54 * rnd.randint(1, 3), "VUO003", 54))
        elif kind == "B":
            code = rnd.choice(["RTVSF", "BTVSF"])
            hundreds = rnd.randint(10, 30) if "F" not in p["kinds"] else rnd.randint(5, 15)
            rows.append((code, 100 * hundreds, None, 0))
        else:
            mix = dict(self.ASSORTMENT[kind])
            if kind == "H" and p["name"].startswith(("Trattoria", "Osteria", "Pizzeria")):
                mix.update({"RTV": 3, "BTV": 2})
            lo, hi = self.ROWS[kind]
            lines = rnd.sample(list(mix), k=min(len(mix), rnd.randint(lo, hi)))
            for line_code in lines:
                if line_code == "OIL":
                    rows.append(("OLEVO0500", 12 * rnd.randint(1, 2), None, 0))
                    continue
                ln = LINE[line_code]
                fmts = list(ln["share"])
                fmt = rnd.choices(fmts, weights=[ln["share"][f] for f in fmts])[0]
                code = self.pick("000", line_code, fmt, kind == "E")
                if code is None:
                    continue
                lo, hi = self.CARTONS[kind]
                rows.append((code, PIECES[fmt] * rnd.randint(lo, hi), None, 0))
            if p["name"].startswith("Pizzeria") and rnd.random() < 0.6:
                rows.append(("RTVSF", 20 * rnd.randint(2, 5), "VUO004", 20))
        bottles = 0
        empties = defaultdict(float)
        last = None
        for code, qty, empty, per in rows:
            qty = min(qty, self.stock("000", code))
            if w.art[code]["kind"] == "bottle":
                qty -= qty % PIECES[w.art[code]["fmt"]] if qty >= PIECES[w.art[code]["fmt"]] else 0
            if qty <= 0 or ("000", code, listino) not in w.prices and ("000", code, "01") not in w.prices:
                continue
            price = w.prices.get(("000", code, listino), w.prices.get(("000", code, "01")))
            m = self.move(doc, "000", code, "050", qty, price=price, party=p,
                          disc1=p["disc1"], disc2=p["disc2"], vat=vat)
            if not m:
                continue
            last = (code, qty, price)
            a = w.art[code]
            if a.get("CodVuoto"):
                empties[a["CodVuoto"]] += qty
                empties[a["CodContenitore"]] += math.ceil(qty / PIECES[a["fmt"]])
            if empty:
                empties[empty] += math.ceil(qty / per)
            if a["kind"] == "bottle":
                bottles += qty
            if rnd.random() < 0.012:
                self.at(days(date, rnd.randint(5, 25)), 7, self.customer_return, pcode, code,
                        max(1, min(qty, rnd.randint(1, 6))), price)
        if kind in ("D", "G") and bottles >= 300:
            empties["VUO005"] += math.ceil(bottles / 600)
        for code, qty in empties.items():
            self.ensure(date, "000", code, qty, 50 if code in ("VUO001",) else 10)
            self.move(doc, "000", code, "100", qty, price=0.0, party=p)
            if not self.held[(pcode, code)]:
                self.at(days(date, rnd.randint(14, 45)), 7, self.empties_back, pcode, code)
            self.held[(pcode, code)] += qty
        if last and self.storno_left and rnd.random() < 0.03:
            # a row typed twice by mistake and reversed a few days later
            code, qty, price = last
            m = self.move(doc, "000", code, "050", qty, price=price, party=p,
                          disc1=p["disc1"], disc2=p["disc2"], vat=vat)
            if m:
                self.storno_left -= 1
                self.at(days(date, rnd.randint(1, 4)), 5, self.reverse, m)

    def reverse(self, date, m):
        doc = m["_doc"]
        p = self.w.party["%06d" % m["CodClFo"]]
        self.move(doc, m["CodDep"], m["CodArt"], m["CodCausale"], m["QtaMov"], price=m["Prezzo"],
                  party=p, storno=True, disc1=m["Sconto1"], disc2=m["Sconto2"], vat=m["CodIva"],
                  row=int(m["RigaDocOrig"]), reg=date)

    def customer_return(self, date, pcode, code, qty, price):
        p = self.w.party[pcode]
        doc = Doc(self.w, "B", date)
        self.move(doc, "000", code, "052", qty, price=price, party=p, disc1=p["disc1"],
                  disc2=p["disc2"], vat=p["exempt"] or None)

    def empties_back(self, date, pcode, code):
        """The customer gives back what he holds; some bottles and pallets never come back."""
        held = self.held[(pcode, code)]
        ratio = 1.0 if code in ("VUO002", "VUO003", "VUO004") else self.rnd.uniform(0.85, 1.0)
        qty = math.floor(held * ratio)
        self.held[(pcode, code)] = 0
        if qty > 0:
            doc = Doc(self.w, "B", date)
            self.move(doc, "000", code, "101", qty, price=0.0, party=self.w.party[pcode])

    SHOP_WINES = [("RCV", "0750"), ("RCV", "1500"), ("RPL", "0750"), ("SLB", "0750"),
                  ("MCS", "0750"), ("BCV", "0750"), ("BCV", "0375"), ("VLS", "0750"),
                  ("TFC", "0750"), ("RAU", "0750"), ("SCV", "0750"), ("VSC", "0375"),
                  ("RTV", "1000"), ("BTV", "1000"), ("SCM", "0750")]

    def transfer(self, date):
        w = self.w
        doc = Doc(w, "B", date)
        wanted = []
        for line_code, fmt in self.SHOP_WINES:
            code = self.pick("000", line_code, fmt, False)
            if code:
                wanted.append((code, 36 if fmt in ("0750", "1000") else 12))
        wanted += [("OLEVO0500", 24), ("OLEVO5000", 4)]
        for code, target in wanted:
            qty = target - self.stock("001", code)
            if qty < 6:
                continue
            qty = min(qty, self.stock("000", code))
            if qty <= 0:
                continue
            doc.rows += 1
            if self.move(doc, "000", code, "070", qty, dep_contr="001", row=doc.rows):
                self.move(doc, "001", code, "071", qty, dep_contr="000", row=doc.rows)

    def shop_restock(self, date):
        for item in SHOP_ITEMS:
            if self.stock("001", item[0]) < 8:
                self.buy(date, "001", item[0], 12 * self.rnd.randint(2, 4))

    def shop_day(self, date):
        w, rnd = self.w, self.rnd
        doc = Doc(w, "C", date)
        counter = w.party["000001"]
        for _ in range(rnd.randint(1, 3)):
            r = rnd.random()
            if r < 0.7:
                line_code, fmt = rnd.choice(self.SHOP_WINES)
                code = self.pick("001", line_code, fmt, True)
                qty = rnd.choice([1, 1, 2, 2, 3, 6])
            elif r < 0.85:
                code, qty = rnd.choice(["OLEVO0500", "OLEVO0500", "OLEVO5000"]), rnd.randint(1, 2)
            else:
                code, qty = rnd.choice(SHOP_ITEMS)[0], rnd.randint(1, 2)
            if not code or self.stock("001", code) <= 0:
                continue
            qty = min(qty, self.stock("001", code))
            self.move(doc, "001", code, "051", qty, price=w.prices[("001", code, "03")],
                      party=counter)

    def samples(self, date):
        line_code, fmt = self.rnd.choice(self.SHOP_WINES[:12])
        code = self.pick("000", line_code, fmt, False)
        if code:
            self.move(Doc(self.w, "I", date), "000", code, "060", self.rnd.randint(1, 6))

    def stamps_purchase(self, date):
        sup = self.w.suppliers["contrassegni"][0]
        doc = Doc(self.w, "F", date, days(date, -2))
        for code, lo, hi in (("CIA0375", 300, 600), ("CIA0750", 1500, 3000), ("CIA1500", 100, 200)):
            self.move(doc, "000", code, "010", 100 * round(self.rnd.randint(lo, hi) / 100),
                      price=0.02, party=sup)

    def oil_purchase(self, date):
        sup = self.w.suppliers["olio"][0]
        doc = Doc(self.w, "F", date, days(date, -1))
        for code, qty in (("OLEVO0500", 600), ("OLEVO5000", 80)):
            self.move(doc, "000", code, "010", qty, price=self.w.art[code]["CostoStandard"], party=sup)

    def inventory(self, date):
        w, rnd = self.w, self.rnd
        doc = Doc(w, "I", date)
        pool = sorted(c for (dep, c), q in w.stock.items() if dep == "000" and q > 12
                      and w.art[c]["kind"] in ("bottle", "dry"))
        for code in rnd.sample(pool, 14):
            if rnd.random() < 0.7:
                self.move(doc, "000", code, "081", rnd.randint(1, 6))
            else:
                self.move(doc, "000", code, "080", rnd.randint(1, 3))
        # corks found faulty at the count go back to their supplier
        m, _ = self.buy(days(date, -20), "000", "TAPSUG4924", 2000)
        sup = w.party["%06d" % m["CodClFo"]]
        self.move(Doc(w, "F", date), "000", "TAPSUG4924", "011", 150, price=m["Prezzo"], party=sup)


# ---------------------------------------------------------------------------
# Records
# ---------------------------------------------------------------------------
def flags(positions):
    return "".join("1" if i in positions else "0" for i in range(1, 41))


# A reversal counts on the other side, where the movement clean-up takes it back from: a reversed
# load is an unload (positions 3-6 answer 7-10); a position without an opposite loses the amount.
OPPOSITE = {3: 7, 4: 8, 5: 9, 6: 10, 7: 3, 8: 4, 9: 5, 10: 6}


def conart_of(moves, flags_of):
    """Article progressives per deposit as the movements give them: each causal adds the
    quantity (or value) to the progressives it flags; a reversal adds it to the opposite
    progressive, or takes it away where there is none."""
    out = {}
    for m in moves:
        key = (m["CodDep"], m["CodArt"])
        c = out.setdefault(key, defaultdict(float))
        flag = flags_of[m["CodCausale"]]
        storno = m["StornoMov"] == "1"
        for pos, field in POSITIONS.items():
            if flag[pos - 1] != "1":
                continue
            amount = m.get("ValoreMov", 0.0) if pos in VALUE_POSITIONS else m["QtaMov"]
            if not storno:
                c[field] += amount
            elif pos in OPPOSITE:
                c[POSITIONS[OPPOSITE[pos]]] += amount
            else:
                c[field] -= amount
        if flag[6] == "1" and not storno:
            c["DataUltVendita"] = max(c["DataUltVendita"], int(m["DataReg"]))
    return out


def records(w):
    files = defaultdict(list)
    tabazi, tabcom = files["tabazi"], files["tabcom"]
    for code, descr, addr in DEPOSITS:
        tabazi.append(make("RecDeposito", dict(
            CodTabella="DP ", CodDeposito=code, CodiceTabResto="", DescrDeposito=descr,
            IndirizzoDep=addr, LocalitaDep=TOWN, ProvinciaDep=PROV, CapDep=CAP,
            UltStampaReg="", UltRigaReg="")))
    for group, sub, descr in GROUPS:
        tabazi.append(make("RecGruppoMerc", dict(CodTabella="GM ", CodGruppo=group,
                                                 CodSottogruppo=sub, CodiceTabResto="",
                                                 DescrGruppo=descr)))
    tabazi.append(make("RecAzienda/AZ1", dict(CodTabella="AZ1", CodiceTab="", RagioneSociale=COMPANY)))
    # registered office and place of dispatch (the delivery-note templates print them)
    address = {14: "Via delle Vigne 12", 39: CAP, 44: TOWN, 69: PROV}
    address.update({83: "Via delle Vigne 12", 108: CAP, 113: TOWN, 138: PROV})
    tabazi.append(make("RecAzienda/AZ2", dict(CodTabella="AZ2", CodiceTab=""), address))
    tabazi.append(make("RecAzienda/AZ3", dict(CodTabella="AZ3", CodiceTab=""),
                       {116: COMPANY_VAT, 132: COMPANY_VAT, 198: "IT"}))
    # the excise code of the tax warehouse, which the accompanying documents print
    tabazi.append(make("RecAzienda/AZ4", dict(CodTabella="AZ4", CodiceTab=""), {114: EXCISE_CODE}))
    for code, *_ in AGENTS:
        tabazi.append(make("RecAgente", dict(CodTabella="AG ", CodAgenteTab=code, CodiceTabResto="")))

    for code, descr, segno, positions, controp, called in CAUSALS:
        tabcom.append(make("RecCaum", dict(
            CodTabella="CM ", CodCaum=code, CodiceTabResto="", DescrCausale=descr,
            CausaleRichiamata=called, FlagProgressivi=flags(positions), SegnoCausale=segno),
            {42: controp}))
    for code, descr, rate in VAT:
        tabcom.append(make("RecCodIva", dict(CodTabella="CI ", DescrIva=descr),
                           {4: code[-2:], 6: "", 32: rate}))
    for code, descr in ZONES:
        tabcom.append(make("RecZona", dict(CodTabella="ZN ", DescrZona=descr), {4: code}))
    for group, labels in LABELS.items():
        tabcom.append(make("RecEtichette", dict(
            CodTabella="DP ", CodiceTabResto="",
            Etichette=[labels.get(i, "") for i in range(1, 9)]), {4: "5", 5: group}))

    # movements: documents numbered per series and year, rows numbered in date order
    moved = sorted(w.moves, key=lambda m: (m["_reg"], m["_seq"]))
    docs = sorted({id(m["_doc"]): m["_doc"] for m in moved}.values(), key=lambda d: (d.reg, d.seq))
    counters = defaultdict(int)
    for d in docs:
        counters[(d.series, d.reg.year)] += 1
        d.number = counters[(d.series, d.reg.year)]
    last_purchase = {}
    for n, m in enumerate(moved, 1):
        d = m["_doc"]
        rec = {k: v for k, v in m.items() if not k.startswith("_")}
        rec.update(DataReg=d8(m["_reg"]), DataDocMov=d8(d.date), TipoDocMov=SERIES_TYPE[d.series],
                   NumDoc=f"{d.number:06d}", RigaMov=f"{n:05d}", DataDocOrig=d8(d.date),
                   TipoDocOrig=d.series, NumDocOrig=f"{d.number:06d}", SerieDocOrig="",
                   DataDocOrig2=d8(d.date), FlagRegistri="", CodValuta="")
        files["movmag"].append(make("RecMovmag", rec))
        if m["CodCausale"] == "010":
            last_purchase[m["CodArt"]] = m["Prezzo"]

    # Offset 120 of the company parameters is the movement library's counter, the last RigaMov given;
    # the fiscal-year start is at offset 168.
    tabazi.append(make("RecParAzienda", dict(CodTabella="PAZ", CodiceTab="", InizioEsercizio=len(moved)),
                       {168: 20260101}))
    progressives = conart_of(files["movmag"], {c[0]: flags(c[3]) for c in CAUSALS})
    last_move = defaultdict(str)
    for m in files["movmag"]:
        last_move[m["CodArt"]] = max(last_move[m["CodArt"]], m["DataReg"])
    for (dep, code), c in sorted(progressives.items()):
        a = w.art[code]
        fields = dict(CodDep=dep, CodArt=code, ChiaveAgg="000000")
        for f in LAY["RecConart"].fields:
            if f.name in c:
                fields[f.name] = int(c[f.name]) if f.kind == "L" else round(c[f.name], 3)
        if a["kind"] == "dry" and dep == "000":
            fields.update(ScortaMinima=int(a["opening"] * 0.2), ScortaMassima=int(a["opening"] * 1.5),
                          LottoRiordino=int(a["opening"] * 0.5))
        files["conart"].append(make("RecConart", fields))

    final = defaultdict(float)
    for (dep, code), c in progressives.items():
        final[code] += sum(c[f] for f in STOCK_IN) - sum(c[f] for f in STOCK_OUT)
    angart = LAY["RecAngart"].by_name
    for code, a in w.art.items():
        fields = {k: v for k, v in a.items() if k in angart}
        if code in last_purchase:
            fields["UltimoCostoAcq"] = last_purchase[code]
        if (a["kind"] == "bottle" and a["vintage"] is not None and abs(final[code]) < 1e-9
                and last_move[code] and last_move[code] < "20260601"):
            fields["Obsoleto"] = "1"
        files["angart"].append(make("RecAngart", fields))

    # names and addresses; customers and suppliers
    sums = defaultdict(lambda: defaultdict(float))
    for m in files["movmag"]:
        if m.get("CodClFo") and m["CodCausale"] in ("050", "051", "052", "010", "011"):
            k = -1.0 if m["StornoMov"] == "1" or m["CodCausale"] in ("052", "011") else 1.0
            gross = m.get("ValoreMov", 0.0) * (1 + VAT_RATE.get(m.get("CodIva", ""), 0) / 100) * k
            side = "C" if m["IndClFo"] == "1" else "F"
            sums[(side, m["CodClFo"])]["total"] += gross
            if m["DataReg"] > d8(days(BASE, -60)):
                sums[(side, m["CodClFo"])]["open"] += gross
    for p in w.parties:
        files["anagra"].append(make("RecAnagra", dict(
            CodClienteAna=p["code"], RagioneSociale=p["name"], IndirizzoAna=p["addr"],
            LocalitaAna=p["town"], ProvinciaAna=p["prov"], CapAna=p["cap"],
            CodiceFiscale=p["vat"] if p["nation"] == "IT" else "", PartitaIva=p["vat"],
            Contatto="Ufficio acquisti" if "C" in p["kinds"] and p["ckind"] != "P" else "",
            CodNazione=p["nation"],
            EMail="" if p.get("ckind") == "P" else f"info@{p['slug']}.example")))
        for kind in p["kinds"]:
            s = sums[(kind, int(p["code"]))]
            total, unpaid = r2(s["total"]), r2(s["open"])
            if p.get("ckind") == "P":
                unpaid = 0.0
            fields = dict(TipoClFo=kind, CodClienteAna=p["code"], ZonaCli=p["zone"],
                          CodGruppoClFo=p["group"] if kind == "C" else
                          ("000008" if p.get("skey") == "uve" else "000007"))
            if kind == "C":
                fields.update(SaldoDare=total, SaldoAvere=r2(total - unpaid), AgenteCli=p["agent"],
                              Sconto1Cli=p["disc1"], Sconto2Cli=p["disc2"], ListinoCli=p["listino"],
                              FatturaRiepilogativa="1" if p["ckind"] in ("H", "E") else "0",
                              PrezziInBolla="1" if p["ckind"] in ("P", "B") else "0",
                              Fido={"H": 5000.0, "E": 5000.0, "D": 30000.0, "G": 60000.0,
                                    "X": 40000.0, "B": 20000.0, "P": 0.0}[p["ckind"]],
                              FlagIntra="1" if p["nation"] in ("DE", "AT", "NL") else "")
            else:
                fields.update(SaldoAvere=total, SaldoDare=r2(total - unpaid))
            files["clifor"].append(make("RecClifor", fields))
    for code, surname, name, zone in AGENTS:
        files["anagra"].append(make("RecAnagra", dict(
            CodClienteAna=code, RagioneSociale=(surname + " " + name).strip(),
            Cognome=surname if name else "",
            Nome=name, IndirizzoAna="", LocalitaAna=TOWN if zone == "01" else "", CodNazione="IT")))
    for code, descr in PARTY_GROUPS:
        files["grpclfr"].append(make("RecGrpClFr", dict(CodGruppoClFo=code, DescrGruppoClFo=descr)))
    for code, descr in NATIONS:
        files["nazioni"].append(make("RecNazione", dict(CodNazione=code, DescrNazione=descr)))

    # prices and additional codes: their three key groups always hold the same values
    for code, descr in PRICE_LISTS:
        files["anagrafe-listini"].append(make("RecAnaListino", dict(CodListino=code, DescrListino=descr)))
    for (dep, code, lst), price in sorted(w.prices.items()):
        files["listini"].append(make("RecListino", dict(
            DepListino=dep, CodArt=code, CodListino=lst, CodArt2=code, DepListino2=dep,
            CodListino2=lst, CodListino3=lst, DepListino3=dep, CodArt3=code, PrezzoListino=price)))
    for cod, kind, party, code in w.codes:
        files["codagg"].append(make("RecCodAgg", dict(
            CodAggiuntivo=cod, TipoCodAgg=kind, ClFoCodAgg=party, CodArt=code,
            CodArt2=code, TipoCodAgg2=kind, ClFoCodAgg2=party, CodAggiuntivo2=cod,
            TipoCodAgg3=kind, ClFoCodAgg3=party, CodAggiuntivo3=cod, CodArt3=code,
            QtaCodAgg=0.0, CodSelezione="", FlagPrezzoPeso="0")))
    return files


def write(files, dest):
    """One file per host file, its records in key-1 order."""
    dest.mkdir(exist_ok=True)
    for old in dest.glob("*.jsonl"):
        if old.stem not in files:
            old.unlink()
    for name, recs in files.items():
        key = KEYS[LAY[recs[0]["type"]].file_no][0]
        recs = sorted(recs, key=lambda r: image_of(r)[key[0]:key[1]])
        with open(dest / f"{name}.jsonl", "w", encoding="utf-8", newline="\n") as fo:
            for r in recs:
                fo.write(json.dumps(r, ensure_ascii=False) + "\n")


# ---------------------------------------------------------------------------
# Trade register (VELMRTRA): the wine register of deposit 000 was printed
# definitively up to the end of 2025, so the movements it printed carry its mark
# "C" at position 7 of their register flags and the deposit record keeps the date
# and the last line number at position 3 of its progress fields; deposit 001 was
# never printed. Categories, formats, the causals 261/262 and the wine movements
# come from the sections above.
# ---------------------------------------------------------------------------
TRADE_REGISTER_DEPOSIT = "000"
TRADE_REGISTER_LAST_PRINT = dt.date(2025, 12, 31)


def trade_register_records(files):
    articles = {a["CodArt"]: a for a in files["angart"]}
    formats = {a["Capacita"] for a in articles.values()
               if a.get("GruppoMerc") == "TV" and a.get("SottogruppoMerc", "").upper() == "FRM"}
    signs = {c["CodCaum"]: c.get("SegnoCausale", "") for c in files["tabcom"] if c.get("CodTabella") == "CM "}

    def on_register(m):
        a = articles.get(m["CodArt"])
        if a is None or a.get("GruppoMerc", "").upper() == "TV" or not m.get("QtaMov"):
            return False
        cat = articles.get(a.get("CodCategoria", ""))
        return (cat is not None and cat.get("SottogruppoMerc", "").upper() == "CAT"
                and a.get("Capacita") in formats and signs.get(m["CodCausale"]) in ("1", "2"))

    last = d8(TRADE_REGISTER_LAST_PRINT)
    lines = 0
    for m in sorted(files["movmag"], key=lambda m: (m["DataReg"], m["DataDocMov"], m["NumDoc"], m["RigaMov"])):
        if m["CodDep"] != TRADE_REGISTER_DEPOSIT or m["DataReg"] > last or not on_register(m):
            continue
        flag = m.get("FlagRegistri", "").ljust(8)
        m["FlagRegistri"] = flag[:6] + "C" + flag[7:]
        lines += 1
    for d in files["tabazi"]:
        if d["type"] == "RecDeposito" and d["CodDeposito"] == TRADE_REGISTER_DEPOSIT:
            dates = d.get("UltStampaReg", "").ljust(30)
            numbers = d.get("UltRigaReg", "").ljust(30)
            d["UltStampaReg"] = (dates[:2] + TRADE_REGISTER_LAST_PRINT.strftime("%d%m%Y") + dates[10:]).rstrip()
            d["UltRigaReg"] = (numbers[:4] + "%06d" % lines + numbers[10:]).rstrip()



# ---------------------------------------------------------------------------
# Tax-stamp register (VELMRSTP): the stamps are the CIA/CIV pseudo-articles, the
# stamped articles the wines whose CodContrVendita names a CIV stamp. The register
# of deposit 000 was printed definitively up to the end of 2025: the movements it
# printed carry "S" at position 7 of their register flags ("c" where the trade
# register had put its "C"), and the deposit keeps the date and the last line at
# position 23 of its progress fields. 2026 is left to print.
# ---------------------------------------------------------------------------
TAX_STAMP_DEPOSIT = "000"
TAX_STAMP_LAST_PRINT = dt.date(2025, 12, 31)


def tax_stamp_register_records(files):
    articles = {a["CodArt"]: a for a in files["angart"]}
    stamps = {c for c, a in articles.items()
              if a.get("GruppoMerc") == "TV" and a.get("SottogruppoMerc", "").upper() in ("CIA", "CIV")}
    signs = {c["CodCaum"]: c.get("SegnoCausale", "") for c in files["tabcom"] if c.get("CodTabella") == "CM "}

    def on_register(m):
        a = articles.get(m["CodArt"])
        if a is None or not m.get("QtaMov") or signs.get(m["CodCausale"]) not in ("1", "2"):
            return False
        if a.get("GruppoMerc", "").upper() == "TV":
            return m["CodArt"] in stamps
        stamp = a.get("CodContrVendita", "")[:13].strip()
        return stamp in stamps and articles[stamp].get("SottogruppoMerc", "").upper() == "CIV"

    last = d8(TAX_STAMP_LAST_PRINT)
    lines = 0
    for m in files["movmag"]:
        if m["CodDep"] != TAX_STAMP_DEPOSIT or m["DataReg"] > last or not on_register(m):
            continue
        flag = m.get("FlagRegistri", "").ljust(8)
        m["FlagRegistri"] = flag[:6] + ("c" if flag[6] == "C" else "S") + flag[7:]
        lines += 1
    for d in files["tabazi"]:
        if d["type"] == "RecDeposito" and d["CodDeposito"] == TAX_STAMP_DEPOSIT:
            dates = d.get("UltStampaReg", "").ljust(30)
            numbers = d.get("UltRigaReg", "").ljust(30)
            d["UltStampaReg"] = (dates[:22] + TAX_STAMP_LAST_PRINT.strftime("%d%m%Y")).rstrip()
            d["UltRigaReg"] = (numbers[:24] + "%06d" % lines).rstrip()
# ---------------------------------------------------------------------------
# Bottling register (VELMRBOT): the simulation bottles in deposit 000 all year
# round, each bottling a "245" load per bottle format and a "250" processing
# loss on the bulk wine. The register was never printed definitively: no
# movement carries its mark at position 6 and the deposits keep no date or line
# at its position 13, so its first print takes a whole year.
# ---------------------------------------------------------------------------
BOTTLING_REGISTER_DEPOSIT = "000"


def check_bottling_register(files):
    articles = {a["CodArt"]: a for a in files["angart"]}
    formats = {a["Capacita"] for a in articles.values()
               if a.get("GruppoMerc") == "TV" and a.get("SottogruppoMerc", "").upper() == "FRM"}
    for year in ("2025", "2026"):
        bottled = {articles[m["CodArt"]].get("Capacita") for m in files["movmag"]
                   if m["CodDep"] == BOTTLING_REGISTER_DEPOSIT and m["CodCausale"] == "245"
                   and m["DataReg"][:4] == year}
        expect(len(bottled & formats) >= 3, f"bottling register: {year} bottles in fewer than three formats")
    for m in files["movmag"]:
        expect(m.get("FlagRegistri", "").ljust(8)[5] == " ", f"{m['_where']}: bottling register mark")
    for d in files["tabazi"]:
        if d["type"] == "RecDeposito":
            expect(not d.get("UltStampaReg", "").ljust(30)[12:20].strip()
                   and not d.get("UltRigaReg", "").ljust(30)[14:20].strip(),
                   f"{d['_where']}: bottling register progressives")
# ---------------------------------------------------------------------------
# Excise register (VELMREXC): the wine sold under causal 050 from deposit 000 to the
# customers of Germany, Austria and the Netherlands travels under an accompanying
# document. Price lists "DE", "AT" and "NL" hold the excise rate per hectolitre of
# each wine category for that state (the register reads list "000" of the category
# with the state as variant). Copy no. 3 of most documents older than two months
# came back: each such shipment has its return movement (causal 264, the same
# customer, document and article, registered 20 days after the document); every
# fifth older shipment and the recent ones still wait for theirs. The register was
# never printed definitively.
# ---------------------------------------------------------------------------
EXCISE_DEPOSIT = "000"
EXCISE_CAUSAL = "050"
EXCISE_RETURN = "264"
EXCISE_RATES = {"DE": ("Accise Germania", 18.0), "AT": ("Accise Austria", 21.0), "NL": ("Accise Paesi Bassi", 88.0)}
EXCISE_RETURNED_BEFORE = dt.date(2026, 10, 1)


def excise_parameters(files, shipped, categories, nation, dest):
    """The register's section of VE___PRW.TXT, euro-era: the full rate (100 %) rounded to the cent,
    and a guarantee of deposit 000 that covers a year of these shipments, never printed."""
    articles = {a["CodArt"]: a for a in files["angart"]}
    total = 0.0
    for m in shipped:
        a = articles[m["CodArt"]]
        rate = EXCISE_RATES[nation["%06d" % m["CodClFo"]]][1] + categories.index(a["CodCategoria"])
        total += a.get("Capacita", 0.0) * abs(m["QtaMov"]) * rate / 100
    guarantee = "%d,00" % ((int(total * 1.5) // 1000 + 1) * 1000)
    keys = [("Val_Depos_Garanzia" + EXCISE_DEPOSIT, guarantee), ("Val_Depos_UltimaSt" + EXCISE_DEPOSIT, guarantee),
            ("Progr_RigaDeposito" + EXCISE_DEPOSIT, "0"), ("Data_Ultima_Stampa" + EXCISE_DEPOSIT, "0"),
            ("Percent_CalcoloAccisa", "100"), ("Arrotondamento_Accisa", "0,01"),
            ("ParteAlfaNumerica_DAA", " "), ("ParteAlfaNumerica_DAS", ""), ("ParteAlfaNumerica_XAB", ""),
            ("Codice_CausaleRientro", EXCISE_RETURN)]
    lines = ["[GESTIONE REGISTRI ACCISE]"] + [f"{k}={v}" for k, v in keys]
    with open(dest / CELLAR_PARAMETER_FILE, "ab") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))


def excise_register_records(files, dest):
    nation = {r["CodClienteAna"]: r.get("CodNazione", "") for r in files["anagra"]}
    articles = {a["CodArt"]: a for a in files["angart"]}
    categories = sorted(c for c, a in articles.items()
                        if a.get("GruppoMerc") == "TV" and a.get("SottogruppoMerc", "").upper() == "CAT")
    for state, (descr, rate) in EXCISE_RATES.items():
        files["anagrafe-listini"].append(make("RecAnaListino", dict(CodListino=state, DescrListino=descr)))
        for n, cat in enumerate(categories):
            files["listini"].append(make("RecListino", dict(
                DepListino="000", CodArt=cat, CodListino=state, CodArt2=cat, DepListino2="000",
                CodListino2=state, CodListino3=state, DepListino3="000", CodArt3=cat,
                PrezzoListino=rate + n)))
    shipped = [m for m in files["movmag"]
               if m["CodDep"] == EXCISE_DEPOSIT and m["CodCausale"] == EXCISE_CAUSAL
               and nation.get("%06d" % m.get("CodClFo", 0)) in EXCISE_RATES
               and articles.get(m["CodArt"], {}).get("CodCategoria")]
    shipped.sort(key=lambda m: (m["DataDocMov"], m["NumDoc"], m["RigaMov"]))
    row = max(int(m["RigaMov"]) for m in files["movmag"])
    older = [m for m in shipped if m["DataDocMov"] < d8(EXCISE_RETURNED_BEFORE)]
    for i, m in enumerate(older):
        if i % 5 == 4:
            continue
        row += 1
        back = dt.datetime.strptime(m["DataDocMov"], "%Y%m%d").date() + dt.timedelta(days=20)
        r = {k: v for k, v in m.items() if not k.startswith("_") and k != "type"}
        r.update(CodCausale=EXCISE_RETURN, DataReg=d8(min(back, BASE)), RigaMov="%05d" % row,
                 StornoMov="0", FlagRegistri="", DescrMov="Rientro DAA " + m["NumDoc"])
        files["movmag"].append(make("RecMovmag", r))
    for t in files["tabazi"]:
        if t["type"] == "RecParAzienda" and t.get("CodTabella") == "PAZ":
            t["InizioEsercizio"] = row
    excise_parameters(files, shipped, categories, nation, dest)


def add_register_categories(w):
    """The article editor's register categories: wine categories of the vinification register,
    pseudo-articles "TV" whose subgroup is "R" and two characters."""
    GROUPS.append(("TV", "R01", "Registro vinificaz."))
    for code, descr in (("R01ROSSE", "Uve rosse vinificate"), ("R01BIANCHE", "Uve bianche vinificate")):
        w.add_art(code, descr, "Registro di vinificazione", GruppoMerc="TV", SottogruppoMerc="R01",
                  UnMisPrinc="LT", UnMisSec="LT", kind="pseudo")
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


def generate(dest):
    w = World()
    build_articles(w)
    add_register_categories(w)
    build_parties(w)
    build_codes(w)
    sim = Sim(w)
    sim.plan()
    sim.run()
    tool_kit_movements(sim)
    files = records(w)
    tool_kit_history(files)
    files["ordini"] = build_orders(w)
    files.update(build_listing_tables())
    cellar_operations(w, files, dest)
    trade_register_records(files)
    tax_stamp_register_records(files)
    excise_register_records(files, dest)
    delivery_note_records(files)
    export_documents(files)
    commission_records(files)
    files["stomag"] = empties_history(files)
    document_entry_addon(files, dest)
    office_records(files, dest)
    write(files, dest)
    empties_management(dest)
    empties_statement_positions(files, dest)
    write_print_modules(dest)
    write_assignments(build_assignments(files), dest)


# ---------------------------------------------------------------------------
# Empties management (VELMEMPT): the document parameters that switch the
# empties management on, a deposit contract with its own prices of empties, and
# the empties positions of three customers ("vuoti.sql", statements that the demo
# runs on the empties database once the article editor has made it).
# ---------------------------------------------------------------------------
EMPTIES_POSITIONS = [
    # customer, last return, notes, contract, deposit charge, premiums, amount
    ("000001", "2026-03-12", "Reso con DDT 118 del 12/03", "CONTR-001", "S", "S", 150.0),
    ("000002", "2026-02-27", "", "", "N", "N", 0.0),
    ("000003", "2026-03-02", "Fusti in comodato", "", "S", "N", 0.0),
]


def empties_management(dest):
    recs = [{"type": "RecParDocumenti", "CodTabella": "PVN", "CodiceTab": "", "GestioneVuoti": "1",
             "ParametroPVN": "0"}]
    for n, (code, price) in enumerate([("VUO001", 0.08), ("VUO002", 2.50)], 1):
        recs.append({"type": "RecFile63", "InizioRec": " ", "CodContratto": "CONTR-001",
                     "RigaContratto": f"{n:03d}", "CodArt": code, "ValoreRigaContratto": price})
    # One host file a file: the document parameters switching the empties on, and the contracts.
    for name, group in (("vuoti-parametri.jsonl", recs[:1]), ("vuoti-contratti.jsonl", recs[1:])):
        with open(dest / name, "w", encoding="utf-8", newline="\n") as fo:
            for r in group:
                fo.write(json.dumps(r, ensure_ascii=False) + "\n")
    with open(dest / "vuoti.sql", "w", encoding="utf-8", newline="\n") as fo:
        for cli, last, note, contract, charge, premi, amount in EMPTIES_POSITIONS:
            d = dt.date.fromisoformat(last).strftime("%d/%m/%Y")
            fo.write("INSERT INTO posvuoticli ([codcli],[rifbollereso1],[rifbollereso2],[data ultimo reso],"
                     "[addebito cauzioni],[Codice Contratto],[Gestione Premi],[Stampa Premi],[Importo Premi]) "
                     f"VALUES ('{cli}','{note}','',datevalue('{d}'),'{charge}','{contract}','{premi}','N',{amount})\n")


# ---------------------------------------------------------------------------
# Empties statements (VELMPEMP): the position of every customer who had
# empties delivered, as the movements leave it: the empties held are those
# delivered less those returned (a reversal undoing its movement), the returns
# are all in the progressive, and the date of the last return is that of the
# last return movement. Appended to "vuoti.sql", so that the statements and a
# rebuild over the whole period agree with the store.
# ---------------------------------------------------------------------------
def empties_statement_positions(files, dest):
    kinds = {c["CodCaum"]: c.get("SegnoCausale", "") for c in files["tabcom"] if c.get("CodTabella") == "CM "}
    kept = {p[0] for p in EMPTIES_POSITIONS}
    held, returned, last = defaultdict(int), defaultdict(int), {}
    for m in files["movmag"]:
        code = m["CodArt"]
        if not code.startswith("VUO") or m.get("IndClFo") != "1" or m.get("CodDep") != "000":
            continue
        kind = kinds.get(m["CodCausale"], "0")
        if kind not in ("1", "2"):
            continue
        cli = "%06d" % m["CodClFo"]
        qty = int(round(m["QtaMov"])) * (-1 if m.get("StornoMov") == "1" else 1)
        if kind == "2":
            held[(cli, code)] += qty
        else:
            held[(cli, code)] -= qty
            returned[(cli, code)] += qty
            last[cli] = max(last.get(cli, ""), m["DataReg"])
    customers = sorted({cli for cli, _ in held})
    with open(dest / "vuoti.sql", "a", encoding="utf-8", newline="\n") as fo:
        for cli in customers:
            d = last.get(cli)
            if cli in kept:
                # its header, with the contract and the premiums, is among the empties management's
                for (c, code) in sorted(k for k in held if k[0] == cli):
                    fo.write("INSERT INTO posvuotivuo ([codcli],[codvuoto],[vuoti in carico],[vuoti resi],"
                             f"[progressivo resi]) VALUES ('{cli}','{code}',{held[(c, code)]},0,"
                             f"{returned[(c, code)]})\n")
                continue
            date = f"datevalue('{d[6:8]}/{d[4:6]}/{d[0:4]}')" if d else "Null"
            fo.write("INSERT INTO posvuoticli ([codcli],[rifbollereso1],[rifbollereso2],[data ultimo reso],"
                     "[addebito cauzioni],[Codice Contratto],[Gestione Premi],[Stampa Premi],[Importo Premi]) "
                     f"VALUES ('{cli}','','',{date},'S','','N','N',0)\n")
            for (c, code) in sorted(k for k in held if k[0] == cli):
                fo.write("INSERT INTO posvuotivuo ([codcli],[codvuoto],[vuoti in carico],[vuoti resi],"
                         f"[progressivo resi]) VALUES ('{cli}','{code}',{held[(c, code)]},0,"
                         f"{returned[(c, code)]})\n")


# ---------------------------------------------------------------------------
# Empties statements (VELMPEMP, "Crea Saldo Vuoti"): the stock history of 2024
# before the movements begin, the empties that customers took and brought back
# on deposit 000, from which the customers' opening balances are generated.
# Beside them what the generation leaves out: another deposit, a supplier, a
# wine sold, a causal that moves no empties. One delivery is reversed, and one
# return is stored as a negative delivery.
# ---------------------------------------------------------------------------
EMPTIES_HISTORY_YEAR = 2024


def empties_history(files):
    rnd = random.Random(SEED + 61)
    customers = sorted(r["CodClienteAna"] for r in files["clifor"] if r["TipoClFo"] == "C")[:8]
    suppliers = sorted(r["CodClienteAna"] for r in files["clifor"] if r["TipoClFo"] == "F")
    deposit_price = {code: price for code, _, price, _, _ in EMPTIES}
    wines = sorted(r["CodArt"] for r in files["angart"] if r.get("CodCategoria", "").startswith("CAT"))
    first, last = dt.date(EMPTIES_HISTORY_YEAR, 1, 8), dt.date(EMPTIES_HISTORY_YEAR, 11, 29)
    recs = []

    def move(date, code, causal, qty, party, *, dep="000", kind="C", storno="0", number=None):
        price = deposit_price.get(code, 0.0)
        recs.append(make("RecStomag", dict(
            CodDep=dep, ProgrMov="000000", CodArt=code, DataReg=d8(date), DataDocMov=d8(date),
            TipoDocMov="B", NumDoc=str(number or len(recs) + 1), RigaMov=f"{len(recs) + 1:05d}",
            DataDocOrig=d8(date), TipoDocOrig="B", NumDocOrig=str(number or len(recs) + 1),
            StornoMov=storno, CodCausale=causal, IndClFo=kind, CodClFo=int(party),
            QtaMov=float(qty), ValoreMov=r2(abs(qty) * price))))

    for n, cli in enumerate(customers):
        empties = rnd.sample([code for code, *_ in EMPTIES], rnd.randint(1, 3))
        for code in empties:
            lot = {"VUO001": 120, "VUO002": 10, "VUO005": 2}.get(code, 1)
            held = 0
            date = days(first, rnd.randint(0, 20))
            while date <= last:
                if is_workday(date):
                    given = lot * rnd.randint(1, 4)
                    move(date, code, "100", given, cli)
                    held += given
                    back = min(held, lot * rnd.randint(0, 3))
                    if back:
                        move(days(date, 1), code, "101", back, cli)
                        held -= back
                date = days(date, rnd.randint(20, 45))
    cli = customers[0]
    move(dt.date(EMPTIES_HISTORY_YEAR, 6, 3), "VUO002", "100", 5, cli, number=801)
    move(dt.date(EMPTIES_HISTORY_YEAR, 6, 4), "VUO002", "100", 5, cli, storno="1", number=801)
    move(dt.date(EMPTIES_HISTORY_YEAR, 7, 9), "VUO002", "100", -3, customers[1])
    move(dt.date(EMPTIES_HISTORY_YEAR, 7, 10), "VUO001", "100", 240, cli, dep="001")
    move(dt.date(EMPTIES_HISTORY_YEAR, 7, 11), "VUO005", "101", 4, suppliers[0], kind="F")
    move(dt.date(EMPTIES_HISTORY_YEAR, 7, 12), wines[0], "050", 12, cli)
    move(dt.date(EMPTIES_HISTORY_YEAR, 7, 15), "VUO001", "300", 60, cli)
    return recs


# ---------------------------------------------------------------------------
# Document-entry add-on (VELMADOC): delivery-note causals whose input type opens
# each row dialog (byte 38 "1" a delivery note, byte 51 the input type), and the
# company's must table "VE___VDR.TXT" (degree, density, Brix) of the cellar dialog.
# ---------------------------------------------------------------------------
ADDON_CAUSALS = [
    ("400", "DDT cartoni e pezzi", "0"),
    ("401", "DDT quantita e colli", "1"),
    ("402", "DDT operaz. cantina", "2"),
    ("403", "DDT a misura", "3"),
    ("404", "DDT a misura volume", "4"),
    ("405", "DDT colli su riga 2", "5"),
]
MUST_TABLE = "VE___VDR.TXT"


def document_entry_addon(files, dest):
    for code, descr, kind in ADDON_CAUSALS:
        files["tabcom"].append(make("RecCaum", dict(
            CodTabella="CM ", CodCaum=code, CodiceTabResto="", DescrCausale=descr,
            FlagProgressivi=flags((7, 10)), SegnoCausale="2"),
            {38: "1", 42: "1", 51: kind}))
    lines = ["[VALORI DENSIMETRICI E RIFRATTOMETRICI DEI MOSTI]",
             "Grado Uva  Zuccheri   Massa Vol. Brix"]
    for tenth in range(80, 161, 5):
        degree = tenth / 10
        density = 1 + degree * 0.0078
        brix = degree * 1.69
        lines.append(f"{degree:10.2f}".replace(".", ",") + f"{degree * 17:12.1f}".replace(".", ",")
                     + f"{density:10.4f}".replace(".", ",") + " " + f"{brix:10.2f}".replace(".", ","))
    (dest / MUST_TABLE).write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1252"))


# ---------------------------------------------------------------------------
# Delivery-note printing (VELMPDOC): the headers of the last delivery notes of
# bottled wine, two of them accompanying invoices of VAT register 01; the print
# modules of the company's "D_IMG" folder and its section file "VE___TNC.TXT"
# ---------------------------------------------------------------------------
def delivery_note_records(files):
    wines = {r["CodArt"] for r in files["angart"] if r.get("CodCategoria", "").startswith("CAT")}
    docs = defaultdict(list)
    for m in files["movmag"]:
        if m.get("TipoDocOrig") == "B":
            docs[(m["DataDocOrig"], m["NumDocOrig"])].append(m)
    # documents of sales alone, rows 000 up without a gap, at least one a wine
    chosen = [k for k, rows in sorted(docs.items())
              if all(r["CodCausale"] == "050" and r["StornoMov"] == "0" for r in rows)
              and sorted(int(r["RigaDocOrig"]) for r in rows) == list(range(len(rows)))
              and any(r["CodArt"] in wines for r in rows)][-5:]
    for n, key in enumerate(chosen):
        rows = docs[key]
        date, number = key
        customer = "%06d" % rows[0]["CodClFo"]
        if n < 3:
            files["tbolle"].append(make("RecTBolle", dict(
                DepBol="000", SerieBol="B", NumBol=number, ClienteBol=customer, CausaleBol="050",
                DataBol=int(date), DepDocBol="000"), {15: "C", 48: "I"}))
            continue
        for r in rows:
            r["DepDocOrig"], r["SerieDocOrig"] = "101", "F"
        files["tfattu"].append(make("RecTFattu", dict(
            RegIvaFat="1", SerieFat="B", NumFat=number, DataFat=int(date), CausaleFat="050",
            ClienteFat=customer, DepDocFat="000"), {2: "01", 48: "I"}))


# The normal font puts 78 columns on an A4 sheet, the compressed one 135: no module line is wider.
PRINT_MODULES = {
    "BO___000.IMG": [
        "\xaeS;NO\xaf",
        "\xaeV280;40\xaf            DOCUMENTO DI TRASPORTO",
        "\xaeV281;25\xaf \xaeV282;5\xaf \xaeV283;25\xaf \xaeV284;2\xaf",
        "P.IVA \xaeV288;16\xaf  C.F. \xaeV287;16\xaf",
        "D.D.T. N. \xaeV103;R6\xaf\xaeV0;/\xaf\xaeF1\xaf\xaeV104;1\xaf del \xaeV105;10\xaf                Pagina\xaeP\xaf",
        "Destinatario: \xaeV106;6\xaf \xaeV107;40\xaf",
        "              \xaeV108;35\xaf",
        "              \xaeV109;5\xaf \xaeV110;25\xaf\xaeV0;(\xaf\xaeF2\xaf\xaeV111;2\xaf\xaeV0;)\xaf",
        "              P.IVA \xaeV112;16\xaf",
        "Luogo di destinazione: \xaeV126;40\xaf",
        "                       \xaeV127;35\xaf",
        "Causale del trasporto: \xaeV523;20\xaf  Porto: \xaeV522;20\xaf",
        "Pagamento: \xaeV136;30\xaf Deposito: \xaeV501;20\xaf",
        "----------------------------------------------------------------------------",
        "Articolo      Descrizione                    UM    Quantita' Colli",
        "----------------------------------------------------------------------------",
        "\xaeC20;1\xaf",
        "\xaeV211;13\xaf \xaeV214;30\xaf \xaeV216;2\xaf \xaeV217;12;.,2\xaf \xaeV236;R5\xaf",
        "----------------------------------------------------------------------------",
        "\xaeF98\xaf                                                     segue ...",
        "Aspetto dei beni: \xaeV521;20\xaf  N. colli: \xaeV520;R5\xaf  Peso kg: \xaeV524;R8\xaf",
        "Trasporto a cura del: \xaeV506;20\xaf",
        "Inizio trasporto: \xaeV526;10\xaf ore \xaeV527;5\xaf  Vettore: \xaeV531;25\xaf",
        "",
        "Firma del conducente ______________  Firma del destinatario ______________",
    ],
    "BODAA000.IMG": [
        "\xaeS;CO\xaf",
        "DOCUMENTO AMMINISTRATIVO DI ACCOMPAGNAMENTO                          Pagina\xaeP\xaf",
        "1 Speditore: \xaeV280;40\xaf  P.IVA \xaeV288;16\xaf",
        "             \xaeV281;25\xaf \xaeV282;5\xaf \xaeV283;25\xaf",
        "             Codice accisa deposito: \xaeV289;11\xaf",
        "3 Riferimento: \xaeV103;R6\xaf\xaeV0;/\xaf\xaeF1\xaf\xaeV104;1\xaf del \xaeV105;10\xaf",
        "7 Destinatario: \xaeV824;40\xaf",
        "                \xaeV825;35\xaf",
        "                \xaeV826;40\xaf  P.IVA \xaeV112;16\xaf",
        "  Luogo di consegna: \xaeV827;40\xaf \xaeV828;35\xaf",
        "8 Autorita' competente: \xaeV829;40\xaf",
        "                        \xaeV830;40\xaf",
        "9 Trasportatore: \xaeV831;40\xaf",
        "10 Garanzia: \xaeV834;40\xaf",
        "11 Altri dati: \xaeV835;40\xaf",
        "----------------------------------------------------------------------------------------",
        "Codice NC Designazione                    Litri         Colli  Peso netto  Peso lordo Grado",
        "----------------------------------------------------------------------------------------",
        "\xaeC12;2\xaf",
        "\xaeV801;8\xaf  \xaeV804;30\xaf \xaeV811;12;.,2\xaf \xaeV809;6\xaf \xaeV812;11;.,2\xaf \xaeV813;11;.,2\xaf \xaeV814;5;,1\xaf",
        "          \xaeV805;30\xaf  \xaeV816;9\xaf",
        "----------------------------------------------------------------------------------------",
        "\xaeF98\xaf                                                                        segue ...",
        "Numero colli: \xaeV520;R6\xaf   Peso lordo kg: \xaeV524;R9\xaf",
        "15 Luogo di spedizione: \xaeV837;25\xaf  16 Data: \xaeV839;10\xaf  17 Durata: \xaeV838;20\xaf",
        "14 Rappresentante: \xaeV836;40\xaf",
    ],
    "BOETI000.IMG": [
        "Mittente: \xaeV280;40\xaf",
        "          \xaeV281;25\xaf \xaeV282;5\xaf \xaeV283;25\xaf",
        "\xaeV107;40\xaf",
        "\xaeV108;35\xaf",
        "\xaeV109;5\xaf \xaeV110;25\xaf",
        "Bolla \xaeV103;R6\xaf del \xaeV105;10\xaf",
        "\xaeC1;1\xaf",
        "\xaeV800;13\xaf \xaeV802;30\xaf \xaeV809;6\xaf colli",
        "",
    ],
}

SECTION_FILE = [
    "[AUTORITA' COMPETENTE DEL LUOGO DI SPEDIZIONE]",
    "Ufficio delle Dogane di Siena",
    "Via Fiorentina 60 - 53100 Siena",
    "[GARANZIA]",
    "Esonero dalla garanzia",
    "[ALTRI DATI RELATIVI AL TRASPORTO]",
    "Trasporto in cartoni su bancale",
    "[RAPPRESENTANTE]",
    "",
    "[DURATA DEL VIAGGIO]",
    "1 giorno",
    "[INDICAZIONI RELATIVE AL TRASPORTO(DOCO)]",
    "Autocarro",
    "",
    TOWN,
    "[INDICAZIONI COMPLEMENTARI(DOCO)]",
    "",
    "",
    "[NOME DEL FIRMATARIO(DOCO)]",
    "",
    "[TABELLA ZONE VITICOLE(DOCO)]",
    "C I",
    "C II",
    "C III",
    "[TABELLA DEGLI ARTICOLI CON NOMENCLATURA COMBINATA GESTITI DALLA AZIENDA]",
    "|NOMENCL.|1^ RIGA DESCRIZIONE NOMENCLAT.|2^ RIGA DESCRIZIONE NOMENCLAT.|",
] + [f"|{code:8}|{first:30}|{second:30}|" for code, first, second in (
    ("22041000", "Vini spumanti", ""),
    ("22042100", "Vini in recipienti", "di capacita' fino a 2 l"),
    ("15092000", "Olio extravergine di oliva", ""))]


def patch(rec, values):
    """Sets fields without a name ({offset: value}) in a record already made."""
    lay = LAY[rec["type"]]
    img = bytearray(image_of(rec))
    for off, value in values.items():
        put(img, next(f for f in lay.fields if f.off == off and not f.name), value)
    rec["_image"] = img.hex()


def office_records(files, dest):
    office.document_rows(files)
    office.transport_data(files, patch)
    office.shipping_tables(files, make)
    office.value_decimals(files, make)
    office.counters(files, make, [dict(keys)["Par_Alfa_NumDoc"] for _, keys in CELLAR_PARAMETERS])
    office.empties_balances(files, {code: price for code, _, price, _, _ in EMPTIES})
    office.managed_price_lists(dest, CELLAR_PARAMETER_FILE)


def write_print_modules(dest):
    """The print modules (D_IMG) and the section file, Windows-1252 text with CR LF."""
    folder = dest / "D_IMG"
    folder.mkdir(exist_ok=True)
    for name, lines in PRINT_MODULES.items():
        (folder / name).write_bytes("".join(l + "\r\n" for l in lines).encode("cp1252"))
    (dest / "VE___TNC.TXT").write_bytes("".join(l + "\r\n" for l in SECTION_FILE).encode("cp1252"))
# Cellar operations (VELMCOPS): the causals of transfers, approvals, blends and
# lees removal, the bills of materials of two bottled wines (the labels per
# bottle asked as the letter A when the bill is exploded), and the operations'
# sections of the company's parameter file, which scripts/demo puts in the
# company's archive folder.
# ---------------------------------------------------------------------------
LAY.update(parse_layouts("""
RecDiba 201 26
    0:1:T:InizioRec 1:2:T:TipoRecDiba 3:13:T:CodArtComposto 16:3:T:VarianteDiba 19:13:T:CodArtComponente
    32:4:T 36:2:T:UnMisComponente 40:8:D 48:30:T:FormulaDiba 78:2:T:FlagCosto 80:1:T 84:4:L 88:1:T 92:8:D
    100:4:T 104:4:T 108:89:T 198:2:I:CodaRec 200:1:T:FineRec
"""))
KEYS_CELLAR = {26: [(1, 19)]}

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
# Document export (VELMEXPO): the first sales documents of 2026 in deposit "000"
# become three immediate invoices (register "01") and three delivery notes with
# their headers; their rows are numbered from "000", as the export reads them.
# The dealers are in VE__BREM.TXT (written beside the records, copied by
# scripts/demo into the archive folder); two agents' commissions accrue.
# ---------------------------------------------------------------------------
EXPORT_INVOICES = 3
EXPORT_NOTES = 3


def export_documents(files):
    docs = defaultdict(list)
    for m in files["movmag"]:
        if (m["CodCausale"] == "050" and m["CodDep"] == "000" and m["StornoMov"] == "0"
                and m["DataDocOrig"] >= "20260101"):
            docs[(m["DataDocOrig"], m["TipoDocOrig"], m["NumDocOrig"])].append(m)
    # documents whose rows are all of the same customer, without a reversal among them
    chosen = [k for k in sorted(docs) if len({m["CodClFo"] for m in docs[k]}) == 1]
    chosen = chosen[:EXPORT_INVOICES + EXPORT_NOTES]
    clifor = {r["CodClienteAna"]: r for r in files["clifor"] if r["TipoClFo"] == "C"}
    tfattu, tbolle = files["tfattu"], files["tbolle"]
    for i, key in enumerate(chosen):
        rows = sorted(docs[key], key=lambda m: m["RigaDocOrig"])
        for n, m in enumerate(rows):
            m["RigaDocOrig"] = f"{n:03d}"
        date, series, number = key
        customer = f"{rows[0]['CodClFo']:06d}"
        total = r2(sum(m["ValoreMov"] for m in rows))
        if i < EXPORT_INVOICES:
            for m in rows:
                m.update(DepDocOrig="101", TipoDocOrig=" ", SerieDocOrig="F")
            vat = r2(total * 0.22)
            tfattu.append(make("RecTFattu", dict(
                RegIvaFat="1", SerieFat=" ", NumFat=number, TipoDocFat="0", DataFat=int(date),
                CausaleFat="050", DepDocFat="000", ClienteFat=customer,
                PagamentoFat=clifor[customer].get("CodPagamento", ""), ZonaFat=clifor[customer].get("ZonaCli", ""),
                CodIvaFat=[22, 0, 0, 0, 0], ImponibileFat=[total, 0, 0, 0, 0], ImpostaFat=[vat, 0, 0, 0, 0],
                TotaleA=r2(total + vat), TotaleB=vat, TotaleC=total)))
        else:
            tbolle.append(make("RecTBolle", dict(
                DepBol="000", SerieBol=series, NumBol=number, TipoDocBol=" ", ClienteBol=customer,
                DepDocBol="000", CausaleBol="050", DataBol=int(date))))
    provv = files["provvigioni"]
    for agent, customer, date, number, amount, rates in (
            ("000901", "000002", "20260115", "000101", 1200.0, (("20260215", 36.0, "1"), ("20260315", 36.0, "0"))),
            ("000902", "000003", "20260120", "000102", 800.0, (("20260220", 24.0, "1"),))):
        base = dict(AgenteProvv=agent, DataDocProvv=date, SerieDocProvv=" ", NumDocProvv=number)
        provv.append(make("RecProvvT", dict(TipoRecProvv="T", ClienteProvv=customer, ImportoDoc=amount, **base)))
        for n, (due, commission, accrued) in enumerate(rates, 1):
            provv.append(make("RecProvvG", dict(TipoRecProvv="G", RigaProvv=f"{n:02d}", DataMaturazione=due,
                                                Provvigione=commission, FlagMaturazione=accrued, **base)))


# ---------------------------------------------------------------------------
# Commissions (VELMCOMM): agents' commission documents ("T") of some customers,
# each with its instalments ("G"), and three saved journal entries that move
# those customers: 26/11/2026 n. 101 collects from two customers (causal "IN",
# instalments not yet accrued), 27/11/2026 n. 102 reverses one (causal "ST",
# accrued instalments), 30/11/2026 n. 103 is a transfer that concerns no
# commission (causal "GC"). One customer's documents belong to two agents.
# ---------------------------------------------------------------------------
COMMISSION_CAUSALS = [("IN", "P"), ("ST", "S"), ("GC", "")]


def commission_records(files):
    agents = {r["CodClienteAna"]: r["AgenteCli"] for r in files["clifor"]
              if r["TipoClFo"] == "C" and r.get("AgenteCli", "").strip()}
    customers = sorted(agents)[:4]
    files["caucon"].extend(make("RecCausaleCont", dict(TipoRecCaus="C", CodCausaleCont=c, FlagProvv=f))
                           for c, f in COMMISSION_CAUSALS)
    provv = files.setdefault("provvigioni", [])
    number = 500
    for i, cust in enumerate(customers):
        for j in range(2 if i == 1 else 1):
            number += 1
            agent = "000903" if (i, j) == (1, 1) else agents[cust]
            date = days(dt.date(2026, 9, 15), 11 * i + 7 * j)
            amount = 1800.0 + 350.0 * i + 120.0 * j
            head = dict(AgenteProvv=agent, DataDocProvv=d8(date), SerieDocProvv="A",
                        NumDocProvv=f"{number:06d}")
            provv.append(make("RecProvvT", dict(head, TipoRecProvv="T", ClienteProvv=cust)))
            for k in range(1, 4):
                accrued = "1" if i == 2 and k == 1 else "0"
                provv.append(make("RecProvvG", dict(
                    head, TipoRecProvv="G", RigaProvv=f"{k:02d}", DataMaturazione=d8(days(date, 30 * k)),
                    ImponibileProvv=r2(amount / 3), Provvigione=r2(amount / 3 * 0.05),
                    TipoPagProvv="1 " if i % 2 == 0 else "0 ", FlagSTProvv="0", FlagMaturazione=accrued)))
    rows = files["primanota"] = []

    def row(date, number, n, sign, kind, account, causal):
        rows.append(make("RecRigaPrimaNota", dict(DataRegPN=date, NumRegPN=f"{number:05d}", RigaPN=f"{n:03d}",
                                                  SegnoPN=sign, TipoContoPN=kind, ContoPN=account,
                                                  CausaleContPN=causal)))
    row("20261126", 101, 1, "A", "C", customers[0], "IN")
    row("20261126", 101, 2, "A", "C", customers[1], "IN")
    row("20261126", 101, 3, "D", "G", "180001", "IN")
    row("20261127", 102, 1, "D", "C", customers[2], "ST")
    row("20261127", 102, 2, "A", "G", "180001", "ST")
    row("20261130", 103, 1, "A", "C", customers[3], "GC")
    row("20261130", 103, 2, "D", "G", "180001", "GC")


# ---------------------------------------------------------------------------
# Check
# ---------------------------------------------------------------------------
KEYS = {  # file number -> key byte ranges of the image (key 1 first)
    0: [(1, 7), (7, 47)], 1: [(1, 14)], 3: [(1, 8)], 4: [(1, 23)], 8: [(1, 51), (51, 85)],
    14: [(1, 14)], 15: [(1, 14)], 16: [(1, 11)], 17: [(1, 11)], 28: [(1, 3)], 29: [(1, 19), (19, 37), (37, 56)],
    0: [(1, 7), (7, 47)], 1: [(1, 14)], 3: [(1, 8)], 4: [(1, 23)], 5: [(1, 23)], 8: [(1, 51), (51, 85)],
    14: [(1, 14)], 15: [(1, 14)], 28: [(1, 3)], 29: [(1, 19), (19, 37), (37, 56)],
    11: [(1, 19)], 13: [(1, 29)], 14: [(1, 14)], 15: [(1, 14)], 28: [(1, 3)], 29: [(1, 19), (19, 37), (37, 56)],
    33: [(1, 4)], 51: [(1, 47), (47, 93), (93, 139)], 64: [(1, 7)], 63: [(1, 19)], 10: [(1, 10)], 55: [(1, 4)],
    13: [(1, 29)], 16: [(1, 11)], 17: [(1, 11)],
}
KEYS.update(KEYS_CELLAR)
KEYS[22] = [(1, 51), (51, 82)]  # STOMAG: as MOVMAG's, the fields from 51 three bytes lower


class Fault(Exception):
    pass


def expect(cond, msg):
    if not cond:
        raise Fault(msg)


def load_files():
    files = {}
    for path in sorted(DATA.glob("*.jsonl")):
        recs = []
        for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            where = f"{path.name}:{n}"
            try:
                rec = json.loads(line)
            except json.JSONDecodeError as e:
                raise Fault(f"{where}: not JSON ({e})")
            lay = LAY.get(rec.get("type"))
            expect(lay is not None, f"{where}: unknown type {rec.get('type')!r}")
            for name, value in rec.items():
                if name == "type":
                    continue
                if name == "_image":
                    expect(len(value) == 2 * lay.length, f"{where}: _image is not {lay.length} bytes")
                    continue
                f = lay.by_name.get(name)
                expect(f is not None, f"{where}: {lay.name} has no field {name}")
                try:
                    check_value(lay, f, value, where)
                except ValueError as e:
                    raise Fault(str(e))
            rec["_where"] = where
            recs.append(rec)
        files[path.stem] = recs
    return files


def text(img, a, b):
    return img[a:b].decode("cp1252")


def check(files):
    img = {}
    for name, recs in files.items():
        numbers = {LAY[r["type"]].file_no for r in recs}
        expect(len(numbers) == 1, f"{name}.jsonl mixes host files {sorted(numbers)}")
        for r in recs:
            img[id(r)] = image_of({k: v for k, v in r.items() if k != "_where"})
        for kno, (a, b) in enumerate(KEYS[numbers.pop()], 1):
            seen = {}
            for r in recs:
                k = img[id(r)][a:b]
                expect(k not in seen, f"{r['_where']}: key {kno} repeats {seen.get(k)}")
                seen[k] = r["_where"]

    def table(fname, kind):
        return {text(img[id(r)], 4, 14).rstrip(): r for r in files[fname]
                if text(img[id(r)], 1, 4) == kind}
    deposits, causals = table("tabazi", "DP "), table("tabcom", "CM ")
    agents, vat, zones = table("tabazi", "AG "), table("tabcom", "CI "), table("tabcom", "ZN ")
    groups = {(r["CodGruppo"], r.get("CodSottogruppo", "")) for r in files["tabazi"]
              if r["type"] == "RecGruppoMerc"}
    arts = {r["CodArt"]: r for r in files["angart"]}
    anagra = {r["CodClienteAna"]: r for r in files["anagra"]}
    clifor = {(r["TipoClFo"], r["CodClienteAna"]) for r in files["clifor"]}
    nations = {r["CodNazione"] for r in files["nazioni"]}
    party_groups = {r["CodGruppoClFo"] for r in files["grpclfr"]}
    lists = {r["CodListino"] for r in files["anagrafe-listini"]}
    expect(set(deposits) == {"000", "001"}, "deposits 000 and 001")
    expect({"261", "262"} <= set(causals), "register causals 261/262")
    for r in files["tabazi"] + files["tabcom"]:
        expect(img[id(r)][0:1] == b" ", f"{r['_where']}: InizioRec")

    def kind_of(code):
        a = arts.get(code)
        return (a.get("GruppoMerc", ""), a.get("SottogruppoMerc", "")) if a else None

    capacities = {r.get("Capacita") for r in arts.values() if kind_of(r["CodArt"]) == ("TV", "FRM")}
    for r in arts.values():
        w = r["_where"]
        expect((r.get("GruppoMerc", ""), r.get("SottogruppoMerc", "")) in groups, f"{w}: goods group")
        cat = r.get("CodCategoria", "")
        if cat:
            expect(kind_of(cat) in (("TV", "CAT"), ("TV", "CAO"), ("TV", "R")), f"{w}: category {cat}")
            if kind_of(cat)[1] in ("CAT", "CAO"):
                expect(r.get("Capacita") in capacities, f"{w}: capacity without a bottle format")
        for f in ("CodVuoto", "CodContenitore"):
            if r.get(f):
                expect(kind_of(r[f]) == ("TV", "VUO"), f"{w}: {f} {r[f]}")
        stamp = r.get("CodContrVendita", "")
        if stamp and stamp != "SFUSO":
            expect(kind_of(stamp) == ("TV", "CIV"), f"{w}: sale stamp {stamp}")
        if r.get("CodIvaArt"):
            expect(vat_key(r["CodIvaArt"]) in vat, f"{w}: VAT code")
        for s in r.get("CodFornitore", []):
            expect(s == 0 or ("F", f"{s:06d}") in clifor, f"{w}: supplier {s}")
    for r in files["clifor"]:
        w = r["_where"]
        expect(r["CodClienteAna"] in anagra, f"{w}: no ANAGRA record")
        expect(r.get("ZonaCli", "") in zones, f"{w}: zone")
        expect(not r.get("AgenteCli") or r["AgenteCli"] in agents, f"{w}: agent")
        expect(r.get("CodGruppoClFo") in party_groups, f"{w}: group")
    for r in files["anagra"]:
        expect(r.get("CodNazione", "") in nations, f"{r['_where']}: nation")
    for code in agents:
        expect(code in anagra, f"agent {code} without ANAGRA record")
    empties = {c for c in arts if kind_of(c) == ("TV", "VUO")}
    priced = defaultdict(set)
    for r in files["listini"]:
        w = r["_where"]
        expect(r["CodArt"] == r["CodArt2"] == r["CodArt3"] and r["DepListino"] == r["DepListino2"]
               == r["DepListino3"] and r["CodListino"] == r["CodListino2"] == r["CodListino3"],
               f"{w}: key groups differ")
        expect(r["CodArt"] in arts and r["DepListino"] in deposits and r["CodListino"] in lists,
               f"{w}: reference")
        priced[r["CodArt"]].add(r["CodListino"])
    for c in empties:
        expect({"98", "99"} <= priced[c], f"empty {c} needs lists 98 and 99")
    for r in files["codagg"]:
        w = r["_where"]
        g = [(r["CodAggiuntivo" + s], r["TipoCodAgg" + s], r.get("ClFoCodAgg" + s, ""), r["CodArt" + s])
             for s in ("", "2", "3")]
        expect(g[0] == g[1] == g[2], f"{w}: key groups differ")
        code, kind, party, art = g[0]
        expect(art in arts, f"{w}: article")
        if kind in ("02", "03"):
            expect(({"02": "F", "03": "C"}[kind], party) in clifor, f"{w}: party {party}")
        else:
            expect(party == "", f"{w}: party on a kind {kind} code")
        if kind == "05":
            expect(code.isdigit() and (len(code) == 12 or (len(code) == 13 and ean13(code[:12]) == code)),
                   f"{w}: EAN-13 {code}")

    moves = files["movmag"]
    running = defaultdict(float)
    for m in sorted(moves, key=lambda m: (m["DataReg"], m["RigaMov"])):
        w = m["_where"]
        expect(d8(START) <= m["DataReg"] <= d8(BASE), f"{w}: date outside the two years")
        expect(m["CodDep"] in deposits and m["CodArt"] in arts, f"{w}: deposit or article")
        expect(kind_of(m["CodArt"]) not in (("TV", "CAT"), ("TV", "CAO"), ("TV", "R"), ("TV", "FRM"),
                                            ("TV", "CIV")), f"{w}: movement of a register table")
        c = causals.get(m["CodCausale"])
        expect(c is not None, f"{w}: causal")
        controp = text(img[id(c)], 42, 43)
        ind, who = m["IndClFo"], m.get("CodClFo", 0)
        if controp in ("1", "2"):
            expect(ind == controp and ({"1": "C", "2": "F"}[controp], f"{who:06d}") in clifor,
                   f"{w}: customer or supplier")
        else:
            expect(ind == "3" and who == 0, f"{w}: no customer or supplier expected")
        expect(not m.get("AgenteMov") or m["AgenteMov"] in agents, f"{w}: agent")
        expect(not m.get("ZonaMov") or m["ZonaMov"] in zones, f"{w}: zone")
        expect(not m.get("CodIva") or vat_key(m["CodIva"]) in vat, f"{w}: VAT code")
        expect(not m.get("DepContr") or (m["DepContr"] in deposits and m["DepContr"] != m["CodDep"]),
               f"{w}: counterpart deposit")
        # only the registers' own positions (1, 6, 7) carry marks; the trade register's "C" and
        # the tax-stamp register's "S" ("c" on both) only on what their last definitive prints covered
        reg = m.get("FlagRegistri", "").ljust(8)
        expect(not (reg[1:5] + reg[7:]).strip(), f"{w}: register flags")
        trade = m["CodDep"] == TRADE_REGISTER_DEPOSIT and m["DataReg"] <= d8(TRADE_REGISTER_LAST_PRINT)
        stamps = m["CodDep"] == TAX_STAMP_DEPOSIT and m["DataReg"] <= d8(TAX_STAMP_LAST_PRINT)
        expect(reg[6] == " " or (reg[6] == "C" and trade) or (reg[6] == "S" and stamps)
               or (reg[6] == "c" and trade and stamps), f"{w}: trade register mark")
        expect(m["QtaMov"] > 0, f"{w}: quantity")
        segno = c["SegnoCausale"]
        if m["StornoMov"] == "1":
            segno = {"1": "2", "2": "1"}.get(segno, segno)
        k = (m["CodDep"], m["CodArt"])
        running[k] += m["QtaMov"] if segno == "1" else -m["QtaMov"] if segno == "2" else 0
        expect(running[k] > -1e-6, f"{w}: stock of {k} goes below zero")

    want = conart_of(moves, {code: r["FlagProgressivi"] for code, r in causals.items()})
    have = {(r["CodDep"], r["CodArt"]): r for r in files["conart"]}
    expect(set(want) == set(have), "CONART records differ from the deposits and articles moved")
    for k, r in have.items():
        expect(r["ChiaveAgg"] == "000000", f"{r['_where']}: ChiaveAgg")
        for field in list(POSITIONS.values()) + ["DataUltVendita"]:
            expect(abs(r.get(field, 0) - want[k].get(field, 0)) < 1e-3,
                   f"{r['_where']}: {field} {r.get(field, 0)} but the movements give {want[k].get(field, 0)}")
        stock = sum(r.get(f, 0) for f in STOCK_IN) - sum(r.get(f, 0) for f in STOCK_OUT)
        expect(abs(stock - running[k]) < 1e-3, f"{r['_where']}: stock")
    check_bottling_register(files)
    return {name: len(recs) for name, recs in files.items()}


# ---------------------------------------------------------------------------
# Orders: the customers' commitments that the agents' commitments print lists
# ---------------------------------------------------------------------------
ORDER_LAYOUTS = """
RecOrdineT 499 23
    0:1:T:InizioRec 1:1:T:TipoRecOrd 2:1:T:TipoOrd 3:3:T:DepOrd 6:1:T:SerieOrd 7:6:T:NumOrd
    22:6:T:CodCliOrd 107:3:T:DepOrdRif 120:4:L:DataOrd 149:6:T:CodAgenteOrd 292:1:T:StatoOrd
    496:2:I:CodaRec 498:1:T:FineRec
RecOrdineR 491 23
    0:1:T:InizioRec 1:1:T:TipoRecOrd 2:1:T:TipoOrd 3:3:T:DepOrd 6:1:T:SerieOrd 7:6:T:NumOrd
    13:3:T:RigaOrd 22:6:T:CodCliOrd 49:13:T:CodArt 176:8:D:QtaOrdinata 284:48:D*:QtaEvasa
    488:2:I:CodaRec 490:1:T:FineRec"""
LAY.update(parse_layouts(ORDER_LAYOUTS))
KEYS[23] = [(1, 16)]  # "T"/"R", "I", deposit, series, number and, for a row, its number


def build_orders(w):
    """Orders of the last weeks from the agents' customers, in the cellar deposit: most still open
    or partly delivered, some delivered in full; one has a row numbered after a gap, some carry
    a description row ("-D") among the goods."""
    rnd = random.Random(SEED + 23)
    goods = sorted(c for c, a in w.art.items()
                   if a.get("CodCategoria", "").startswith(("CAT", "CAO"))
                   and a.get("CodContrVendita") != "SFUSO" and a.get("GruppoMerc") != "TV")
    customers = [p for p in w.customers if p.get("agent")]
    recs = []
    for n in range(1, 25):
        p = rnd.choice(customers)
        number = f"{n:06d}"
        delivered_all = n % 7 == 0
        head = dict(TipoRecOrd="T", TipoOrd="I", DepOrd="000", SerieOrd="A", NumOrd=number,
                    CodCliOrd=p["code"], DepOrdRif="000", DataOrd=int(d8(days(BASE, -rnd.randint(2, 75)))),
                    CodAgenteOrd=p["agent"], StatoOrd="E" if delivered_all else "")
        recs.append(make("RecOrdineT", head))
        rows = rnd.sample(goods, rnd.randint(1, 4))
        numbers = list(range(1, len(rows) + 1))
        if n == 5:
            numbers[-1] += 1  # a row deleted from the order left a gap
        for r, code in zip(numbers, rows):
            qty = rnd.choice([6, 12, 18, 24, 36, 60, 120])
            if delivered_all:
                done = qty
            else:
                done = rnd.choice([0, 0, 0, qty // 2, qty // 3])
            recs.append(make("RecOrdineR", dict(
                TipoRecOrd="R", TipoOrd="I", DepOrd="000", SerieOrd="A", NumOrd=number, RigaOrd=f"{r:03d}",
                CodCliOrd=p["code"], CodArt=code, QtaOrdinata=float(qty),
                QtaEvasa=[float(done), 0.0, 0.0, 0.0, 0.0, 0.0])))
        if n % 4 == 0:
            recs.append(make("RecOrdineR", dict(
                TipoRecOrd="R", TipoOrd="I", DepOrd="000", SerieOrd="A", NumOrd=number,
                RigaOrd=f"{numbers[-1] + 1:03d}", CodCliOrd=p["code"], CodArt="-D")))
    return recs


# ---------------------------------------------------------------------------
# Customer and supplier listing (VELMLPAR): the payment terms and the accounts
# its selection fields look up.
# ---------------------------------------------------------------------------
PAYMENT_TERMS = [
    ("001", "Rimessa diretta"), ("B30", "Bonifico 30 gg d.f."), ("B60", "Bonifico 60 gg d.f.f.m."),
    ("C00", "Contanti alla consegna"), ("R36", "Ri.Ba. 30/60 gg f.m."),
]
ACCOUNTS = [  # group, account, sub-account, description
    ("05", "20", "001", "Clienti Italia"), ("05", "20", "002", "Clienti Estero"),
    ("05", "20", "003", "Clienti al banco"), ("12", "10", "001", "Fornitori Italia"),
    ("12", "10", "002", "Fornitori Estero"), ("40", "10", "001", "Vendite vino in bottiglia"),
    ("40", "10", "002", "Vendite vino sfuso"),
]


def build_listing_tables():
    terms = [make("RecTPagame", dict(CodPagamento=c, DescrPagamento=d)) for c, d in PAYMENT_TERMS]
    accounts = [make("RecCaucon", dict(DescrConto=d), {1: "P", 2: g, 4: a, 6: s, 9: " "})
                for g, a, s, d in ACCOUNTS]
    return {"tpagame": terms, "caucon": accounts}


# ---------------------------------------------------------------------------
# Agents' assignments (VELMSTAT): for every year of sales, each agent gets a
# quantity of each wine or oil he sold that year, a little above what he sold;
# some are varied later. Sold and committed follow from the movements and the
# open orders, as the agent-product statistic computes them. They live in the
# agents' database, not in a host file: data/age/, stored by
# velmstat-assegnazioni.
# ---------------------------------------------------------------------------
ASSIGNMENTS = "age/assegnazioni.jsonl"


def build_assignments(files):
    rnd = random.Random(SEED + 8203)
    articles = {a["CodArt"]: a for a in files["angart"]}

    def goods(code):
        a = articles[code]
        return a.get("CodCategoria", "").startswith(("CAT", "CAO")) and a.get("GruppoMerc") != "TV"

    sold = defaultdict(float)
    for m in files["movmag"]:
        if m.get("AgenteMov") and m["CodCausale"] in ("050", "052") and goods(m["CodArt"]):
            k = -1.0 if m["StornoMov"] == "1" or m["CodCausale"] == "052" else 1.0
            sold[(m["DataReg"][:4], m["AgenteMov"], m["CodArt"])] += k * m.get("QtaMov", 0.0)
    agent_of = {(o["DepOrd"], o["NumOrd"]): o["CodAgenteOrd"] for o in files["ordini"] if o["type"] == "RecOrdineT"}
    year_of = {(o["DepOrd"], o["NumOrd"]): str(o["DataOrd"])[:4] for o in files["ordini"] if o["type"] == "RecOrdineT"}
    committed = defaultdict(float)
    for o in files["ordini"]:
        if o["type"] == "RecOrdineR" and o["CodArt"] != "-D":
            key = (o["DepOrd"], o["NumOrd"])
            committed[(year_of[key], agent_of[key], o["CodArt"])] += o.get("QtaOrdinata", 0.0) - sum(o.get("QtaEvasa", []))
    rows = []
    for key in sorted(k for k in set(sold) | set(committed) if sold[k] > 0 or committed[k] > 0):
        year, agent, code = key
        need = sold[key] + committed[key]
        assigned = 6.0 * math.ceil(need * rnd.uniform(1.05, 1.3) / 6)
        varied = 6.0 * rnd.choice([0, 0, 0, 0, 1, 2, -1])
        if assigned + varied < need:
            varied = 0.0  # a cut never below what is already sold or committed
        updated = BASE if year == str(BASE.year) else dt.date(int(year), 12, 31)
        rows.append(dict(Anno=year, CodAgente=agent, CodArticolo=code, Assegnato=assigned, Variazioni=varied,
                         Impegnato=committed[key], Venduto=sold[key],
                         Disponibile=assigned + varied - committed[key] - sold[key],
                         DataAggiornamento=d8(updated)))
    return rows


def write_assignments(rows, dest):
    path = dest / ASSIGNMENTS
    path.parent.mkdir(parents=True, exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as fo:
        for r in rows:
            fo.write(json.dumps(r, ensure_ascii=False) + "\n")


def check_assignments(files):
    """The rows of data/age against the host records: agents and articles that exist, a year of
    sales, one row a key, the available quantity that follows from the others."""
    path = DATA / ASSIGNMENTS
    expect(path.exists(), f"{ASSIGNMENTS} is missing")
    agents = {r["CodAgenteTab"] for r in files["tabazi"] if r["type"] == "RecAgente"}
    articles = {a["CodArt"] for a in files["angart"]}
    years = {m["DataReg"][:4] for m in files["movmag"]}
    seen = set()
    for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        r = json.loads(line)
        where = f"{ASSIGNMENTS}:{n}"
        key = (r["Anno"], r["CodAgente"], r["CodArticolo"])
        expect(key not in seen, f"{where}: duplicate {key}")
        seen.add(key)
        expect(r["Anno"] in years, f"{where}: no sales in {r['Anno']}")
        expect(r["CodAgente"] in agents, f"{where}: no agent {r['CodAgente']}")
        expect(r["CodArticolo"] in articles, f"{where}: no article {r['CodArticolo']}")
        expect(abs(r["Assegnato"] + r["Variazioni"] - r["Impegnato"] - r["Venduto"] - r["Disponibile"]) < 1e-6,
               f"{where}: Disponibile")
    expect(len(years) <= 8, "more years of sales than the agents' database programs")
    return len(seen)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only check the files in demo/data")
    ap.add_argument("--verify", action="store_true",
                    help="also fail when a new run would not write the same files")
    args = ap.parse_args()
    if args.verify:
        with tempfile.TemporaryDirectory() as tmp:
            generate(Path(tmp))
            fresh = {p.relative_to(tmp).as_posix(): p.read_bytes() for p in Path(tmp).rglob("*.jsonl")}
        kept = {p.relative_to(DATA).as_posix(): p.read_bytes() for p in DATA.rglob("*.jsonl")}
        stale = sorted(n for n in fresh.keys() | kept.keys() if fresh.get(n) != kept.get(n))
        if stale:
            sys.exit("demo data: out of date, run demo/generate.py: " + ", ".join(stale))
    elif not args.check:
        generate(DATA)
    try:
        files = load_files()
        counts = check(files)
        counts["age/assegnazioni"] = check_assignments(files)
    except Fault as e:
        sys.exit(f"demo data: {e}")
    print("demo data: " + ", ".join(f"{n} {c}" for n, c in sorted(counts.items())))


if __name__ == "__main__":
    main()
