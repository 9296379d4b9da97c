// Ovelin's own pictures, drawn as vector paths so that they stay sharp at any
// size and screen scale: the toolbar's arrows, shapes, globe and clipboard,
// the program's picture, and the glyphs of the found window and the search
// dialog.
#ifndef OVELIN_PLATFORM_QT_APP_PICTURES_H_
#define OVELIN_PLATFORM_QT_APP_PICTURES_H_

namespace ovelin::qt {

// Registers every picture a window of Ovelin names: "arrow-left-blue",
// "arrow-right-blue", "arrow-left-red", "arrow-right-red", "shapes", "globe",
// "clipboard", "ovelin" (the program), "refresh", "stop", "ok" and "cancel".
void RegisterAppPictures();

}  // namespace ovelin::qt

#endif  // OVELIN_PLATFORM_QT_APP_PICTURES_H_
