/*
 * Keeps the control words in one macro list, from which both the enumerators here and the lookup
 * table in the source file are generated, so the two cannot drift apart. To add a word, add it to
 * the list once.
 */
#pragma once
// The RTF control words the parser acts on, looked up by name.

#include <QByteArrayView>

namespace Rtf
{

// clang-format off
#define NOTELLA_RTF_KEYWORDS(X) \
    X(rtf) X(ansi) X(mac) X(pc) X(pca) X(ansicpg) X(deff) X(uc) X(u) \
    X(fonttbl) X(f) X(fcharset) X(cpg) X(colortbl) X(red) X(green) X(blue) \
    X(pict) X(pngblip) X(jpegblip) X(emfblip) X(wmetafile) X(pmmetafile) X(macpict) X(dibitmap) X(wbitmap) \
    X(picwgoal) X(pichgoal) X(picscalex) X(picscaley) X(bin) \
    X(shp) X(shpinst) X(shptxt) X(shppict) X(field) X(fldinst) X(fldrslt) X(object) X(result) X(upr) X(ud) \
    X(listtable) X(list) X(listid) X(listlevel) X(levelnfc) X(levelnfcn) X(leveltext) \
    X(listoverridetable) X(listoverride) X(ls) X(ilvl) \
    X(pn) X(pntxta) X(pntxtb) X(pnlvl) X(pnlvlblt) X(pnlvlbody) X(pnlvlcont) \
    X(pndec) X(pnucltr) X(pnlcltr) X(pnucrm) X(pnlcrm) \
    X(plain) X(b) X(i) X(ul) X(uld) X(uldash) X(uldashd) X(uldashdd) X(uldb) X(ulhwave) X(ulldash) X(ulth) \
    X(ulthd) X(ulthdash) X(ulthdashd) X(ulthdashdd) X(ulthldash) X(ululdbwave) X(ulw) X(ulwave) X(ulnone) \
    X(strike) X(striked) X(super) X(sub) X(nosupersub) X(up) X(dn) X(fs) X(cf) X(cb) X(highlight) X(generator) X(chcbpat) X(v) \
    X(pard) X(par) X(sect) X(page) X(line) X(tab) X(ql) X(qr) X(qc) X(qj) X(qd) \
    X(li) X(lin) X(ri) X(rin) X(fi) X(sb) X(sa) X(sl) X(slmult) X(intbl) X(itap) \
    X(emdash) X(endash) X(bullet) X(lquote) X(rquote) X(ldblquote) X(rdblquote) X(emspace) X(enspace) \
    X(qmspace) X(zwj) X(zwnj) \
    X(trowd) X(cellx) X(clmgf) X(clmrg) X(clvmgf) X(clvmrg) X(clcbpat) X(clvertalt) X(clvertalc) X(clvertalb) \
    X(clftsWidth) X(clwWidth) X(trftsWidth) X(trwWidth) X(trgaph) X(trleft) X(trql) X(trqr) X(trqc) X(trpaddl) X(clpadl) \
    X(clbrdrt) X(clbrdrl) X(clbrdrb) X(clbrdrr) X(trbrdrt) X(trbrdrl) X(trbrdrb) X(trbrdrr) X(trbrdrh) X(trbrdrv) \
    X(brdrt) X(brdrl) X(brdrb) X(brdrr) X(box) X(brdrs) X(brdrth) X(brdrsh) X(brdrdb) X(brdrdot) X(brdrdash) \
    X(brdrdashd) X(brdrdashdd) X(brdrengrave) X(brdremboss) X(brdrinset) X(brdroutset) X(brdrhair) X(brdrnone) X(brdrw) X(brdrcf) \
    X(cell) X(nestcell) X(row) X(nestrow) X(nesttableprops)
// clang-format on

enum class Kw : unsigned short {
    // The result for a name that is in neither list; as the first enumerator it is also the value
    // of a zero-initialised Kw.
    Unknown,
    // Shared by many names, so the value does not tell which destination was found.
    SkipDestination, // a destination whose content is never text of the document
#define NOTELLA_RTF_ENUM(name) k_##name,
    // X(par) becomes k_par. A word listed twice fails to compile as a repeated enumerator, but one
    // that is also in kSkipped compiles without a message. The numbers follow the order of the
    // list and shift when a word is inserted, so they are no lasting identifiers.
    NOTELLA_RTF_KEYWORDS(NOTELLA_RTF_ENUM)
#undef NOTELLA_RTF_ENUM
};

// Expects the bare name, without backslash or number: "fs" for \fs24. The match is exact and
// depends on case.
Kw keyword(QByteArrayView name);

} // namespace Rtf
