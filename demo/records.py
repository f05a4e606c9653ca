"""The host records as the generator writes them: their layouts and keys, a record made from its
named fields (and the bytes without a name, where it needs them), checked field by field, and the
files written one per host file."""

import json
import math
import struct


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
    1380:2:I:CodaRec 1382:1:T:FineRec
RecParPCG 229 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:10:T:CodiceTab 14:61:T 75:1:T:DecimaliValori 76:150:T
    226:2:I:CodaRec 228:1:T:FineRec
RecContatore 227 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:1:T 5:1:T 6:2:T 8:3:T 11:1:T 12:2:T 14:2:T 16:4:L:ValoreContatore
    20:4:L 24:4:L 28:166:T 194:30:T 224:2:I:CodaRec 226:1:T:FineRec
RecVettore 161 15
    0:1:T:InizioRec 1:3:T:CodTabella 4:1:T 5:2:T 7:7:T 14:20:T:DescrVettore 34:1:T 35:6:T 41:117:T
    158:2:I:CodaRec 160:1:T:FineRec
RecDiba 201 26
    0:1:T:InizioRec 1:2:T:TipoRecDiba 3:13:T:CodArtComposto 16:3:T:VarianteDiba 19:13:T:CodArtComponente
    32:4:T 36:2:T:UnMisComponente 40:8:D 48:30:T:FormulaDiba 78:2:T:FlagCosto 80:1:T 84:4:L 88:1:T 92:8:D
    100:4:T 104:4:T 108:89:T 198:2:I:CodaRec 200:1:T:FineRec
RecOrdineT 499 23
    0:1:T:InizioRec 1:1:T:TipoRecOrd 2:1:T:TipoOrd 3:3:T:DepOrd 6:1:T:SerieOrd 7:6:T:NumOrd
    22:6:T:CodCliOrd 107:3:T:DepOrdRif 120:4:L:DataOrd 149:6:T:CodAgenteOrd 292:1:T:StatoOrd
    496:2:I:CodaRec 498:1:T:FineRec
RecOrdineR 491 23
    0:1:T:InizioRec 1:1:T:TipoRecOrd 2:1:T:TipoOrd 3:3:T:DepOrd 6:1:T:SerieOrd 7:6:T:NumOrd
    13:3:T:RigaOrd 22:6:T:CodCliOrd 49:13:T:CodArt 176:8:D:QtaOrdinata 284:48:D*:QtaEvasa
    488:2:I:CodaRec 490:1:T:FineRec"""


# File number -> key byte ranges of the image (key 1 first).
KEYS = {
    0: [(1, 7), (7, 47)], 1: [(1, 14)], 3: [(1, 8)], 4: [(1, 23)], 5: [(1, 23)], 8: [(1, 51), (51, 85)],
    10: [(1, 10)], 11: [(1, 19)], 13: [(1, 29)], 14: [(1, 14)], 15: [(1, 14)], 16: [(1, 11)], 17: [(1, 11)],
    22: [(1, 51), (51, 82)],  # STOMAG: as MOVMAG's, the fields from 51 three bytes lower
    23: [(1, 16)],  # ORDINI: "T"/"R", "I", deposit, series, number and, for a row, its number
    26: [(1, 19)], 28: [(1, 3)], 29: [(1, 19), (19, 37), (37, 56)], 33: [(1, 4)],
    51: [(1, 47), (47, 93), (93, 139)], 55: [(1, 4)], 63: [(1, 19)], 64: [(1, 7)],
}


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


def patch(rec, values):
    """Sets fields without a name ({offset: value}) in a record already made."""
    lay = LAY[rec["type"]]
    img = bytearray(image_of(rec))
    for off, value in values.items():
        put(img, next(f for f in lay.fields if f.off == off and not f.name), value)
    rec["_image"] = img.hex()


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
