#pragma once
// The company logo of the business designs: "logo.jpg" in the program folder,
// a JPEG picture of at most 300 × 115 pixels, and the command that changes it.

#include <QSize>
#include <QString>

namespace notella
{

inline constexpr int LogoMaxWidth = 300;
inline constexpr int LogoMaxHeight = 115;
inline const QString LogoFileName = QStringLiteral("logo.jpg");

inline const QString LogoHintText = QStringLiteral(
    "Idealerweise sollte das Logo folgende Merkmale haben:\n\nBreite : maximal 300 Pixel\nHöhe : "
    "maximal 115 Pixel\n\nFormat jpeg (andere werden nicht akzeptiert!)");
inline const QString LogoIntegratedText = QStringLiteral("Ihr Logo wurde integriert!");
inline const QString LogoTooLargeText =
    QStringLiteral("Das gewählte Logo ist zu groß - das Logo wird jetzt angepasst!");
inline const QString LogoDialogFilter = QStringLiteral("JPEG-Grafikdatei (*.jpg);;JPEG-Grafikdatei (*.jpeg)");

// The size FitLogoImage gives a picture: never enlarged, the aspect ratio
// kept, fitting maxWidth × maxHeight, each side rounded to the nearest pixel
// with halves to the even neighbour (and at least one pixel).
QSize fittedLogoSize(const QSize &picture, int maxWidth, int maxHeight);

// Writes the JPEG source scaled to fittedLogoSize into target as a JPEG of
// quality 100, replacing it in one step. False when the source is no readable
// JPEG or the target cannot be written; error then holds a German description
// and the target is unchanged.
bool FitLogoImage(const QString &source, const QString &target, int maxWidth, int maxHeight,
                  QString *error = nullptr);

// "Logo ändern": the hint, the JPEG file dialog, then the picture copied
// unchanged (at most 300 × 115) or fitted into logo.jpg of the program
// folder. True when logo.jpg was replaced.
bool changeLogo(const QString &programFolder);

} // namespace notella
