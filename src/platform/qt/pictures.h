// The pictures of buttons and images, by name. A window names a picture
// ("LeftArrow", "Globe"); whoever draws the pictures registers a drawer for
// each name, and the renderer asks for it at whatever size a control needs.
// An unknown name shows nothing.
#ifndef OVELIN_PLATFORM_QT_PICTURES_H_
#define OVELIN_PLATFORM_QT_PICTURES_H_

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <functional>
#include <string>
#include <string_view>

class QPainter;
class QRect;

namespace ovelin::qt {

// Draws the picture so that it fills rect; the painter is ready to draw on
// (antialiasing on) and is restored by the caller.
using PictureDrawer = std::function<void(QPainter& painter, const QRect& rect)>;

// Registers (or replaces) the picture name. natural_size is the size the
// picture takes in a button or an image that is not stretched.
void RegisterPicture(std::string name, QSize natural_size, PictureDrawer drawer);
bool HasPicture(std::string_view name);
// The picture's natural size; an invalid size when the name is unknown.
QSize PictureSize(std::string_view name);
// Draws the picture into rect of painter; does nothing for an unknown name.
void DrawPicture(std::string_view name, QPainter& painter, const QRect& rect);
// The picture drawn at size (a null pixmap for an unknown name).
QPixmap PicturePixmap(std::string_view name, QSize size);
// An icon that draws the picture afresh at every size asked of it, greyed in
// the disabled mode (a null icon for an unknown name).
QIcon PictureIcon(std::string_view name);

// Two plain pictures, "placeholder.square" and "placeholder.ball" (16 x 16),
// for tests and for windows whose pictures are not drawn yet.
void RegisterPlaceholderPictures();

}  // namespace ovelin::qt

#endif  // OVELIN_PLATFORM_QT_PICTURES_H_
