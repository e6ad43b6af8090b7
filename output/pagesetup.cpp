/*
 * Converts between the settings store and the plain values the page set-up shows. The functions
 * form pairs, one loading and one storing; the printer is held as a position in a list, so both
 * calls need the same printer list. Values outside their range become a neutral choice in both
 * directions.
 */
#include "output/pagesetup.h"

#include "core/settings/paramstore.h"
#include "output/papersizes.h"

namespace qor::output {

using core::IntKey;
using core::StrKey;

PageSetupValues PageSetupFromSettings(const core::ParamStore &p, const QStringList &printers)
{
    PageSetupValues v;
    const int paper = p.get(IntKey::Paper_size);
    // Codes count from 1 and list entries from 0: code 9 gives entry 8, while 0 or 42 gives -1.
    v.paperIndex = paper >= 1 && paper <= PaperSizeCount ? paper - 1 : -1;
    // Just the value 1 reads as true; another number such as 2 reads as false and is stored back
    // as 0.
    v.colourPrinting = p.get(IntKey::Color_printing) == 1;
    v.autoColour = p.get(IntKey::Color_autocolor) == 1;
    v.maxContrast = p.get(IntKey::Color_max_contrast) == 1;
    v.transparentText = p.get(IntKey::Print_transparent_text) == 1;
    v.gridLabelsForeground = p.get(IntKey::Print_grid_labels_foreground) == 1;
    v.dateTime = p.get(IntKey::Print_datetime) == 1;
    v.mapPortrait = p.get(IntKey::Orientation_map_portrait) == 1;
    v.ephemerisPortrait = p.get(IntKey::Orientation_ephemeris_portrait) == 1;
    v.printerIndex = int(printers.indexOf(p.get(StrKey::Printer_default)));
    // A stored printer that is not in the list gives way to the first one, which StorePageSetup
    // then saves as the default; with an empty list the index stays -1.
    if (v.printerIndex < 0 && !printers.isEmpty())
        v.printerIndex = 0;
    return v;
}

QString StorePageSetup(core::ParamStore &p, const PageSetupValues &v, const QStringList &printers)
{
    p.set(IntKey::Paper_size, std::int16_t(v.paperIndex >= 0 ? v.paperIndex + 1 : 0));
    p.set(IntKey::Color_printing, v.colourPrinting ? 1 : 0);
    p.set(IntKey::Color_autocolor, v.autoColour ? 1 : 0);
    p.set(IntKey::Color_max_contrast, v.maxContrast ? 1 : 0);
    p.set(IntKey::Print_transparent_text, v.transparentText ? 1 : 0);
    p.set(IntKey::Print_grid_labels_foreground, v.gridLabelsForeground ? 1 : 0);
    p.set(IntKey::Print_datetime, v.dateTime ? 1 : 0);
    p.set(IntKey::Orientation_map_portrait, v.mapPortrait ? 1 : 0);
    p.set(IntKey::Orientation_ephemeris_portrait, v.ephemerisPortrait ? 1 : 0);
    const QString printer =
        v.printerIndex >= 0 && v.printerIndex < printers.size() ? printers[v.printerIndex] : QString();
    p.set(StrKey::Printer_default, printer);
    return printer;
}

PageTexts PageTextsFromSettings(const core::ParamStore &p)
{
    PageTexts t;
    t.lines = {p.get(StrKey::Page_setup_text0), p.get(StrKey::Page_setup_text1), p.get(StrKey::Page_setup_text2)};
    const int corner = p.get(IntKey::Page_setup_text_pos);
    t.corner = corner >= 0 && corner <= 2 ? corner : 0;
    return t;
}

void StorePageTexts(core::ParamStore &p, const PageTexts &t)
{
    // The length is cut here and not on loading, so a longer text already in the store loads
    // whole.
    p.set(StrKey::Page_setup_text0, t.lines[0].left(PageTextMaxLength));
    p.set(StrKey::Page_setup_text1, t.lines[1].left(PageTextMaxLength));
    p.set(StrKey::Page_setup_text2, t.lines[2].left(PageTextMaxLength));
    p.set(IntKey::Page_setup_text_pos, std::int16_t(t.corner >= 0 && t.corner <= 2 ? t.corner : 0));
}

} // namespace qor::output
