/*
 * Keeps a process-wide registry from picture names to a natural size and a drawer, and draws from
 * it into painters, pixmaps or icons on demand. DrawPicture wraps each drawer in save and restore
 * with antialiasing on. PicturePixmap draws onto a transparent pixmap. PictureIcon hands the name
 * to an icon engine that looks it up again at every paint, so re-registering a name changes what
 * existing icons draw.
 */
#include "platform/qt/pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <map>
#include <utility>

namespace ovelin::qt {
namespace {

struct Picture {
  QSize natural_size;
  PictureDrawer drawer;
};

// A function-local static is built on first use, so registration during any stage of start-up
// finds it. std::less<> lets a string_view find an entry without building a std::string.
std::map<std::string, Picture, std::less<>>& Registry() {
  static std::map<std::string, Picture, std::less<>> registry;
  return registry;
}

const Picture* Find(std::string_view name) {
  const auto& registry = Registry();
  const auto it = registry.find(name);
  return it == registry.end() ? nullptr : &it->second;
}

// Draws through the registry at paint time, so a picture stays sharp at any
// size and on any screen scale.
class PictureIconEngine : public QIconEngine {
 public:
  explicit PictureIconEngine(std::string name) : name_(std::move(name)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // Disabled icons go through pixmap() so that the style's greying applies.
    if (mode == QIcon::Disabled) {
      painter->drawPixmap(rect, pixmap(rect.size(), mode, QIcon::Off));
      return;
    }
    DrawPicture(name_, *painter, rect);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    QPixmap drawn = PicturePixmap(name_, size);
    // Only the disabled mode of a known picture needs the extra style pass.
    if (mode != QIcon::Disabled || drawn.isNull()) return drawn;
    QStyleOption option;
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(QIcon::Disabled, drawn, &option);
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    // Keep the picture's own proportions inside the size asked for.
    const QSize natural = PictureSize(name_);
    if (!natural.isValid()) return {};
    // Example: natural 16x16 asked to fit 32x24 gives 24x24.
    return natural.scaled(size, Qt::KeepAspectRatio);
  }

  QIconEngine* clone() const override { return new PictureIconEngine(name_); }
  QString key() const override { return QStringLiteral("ovelin-picture"); }

 private:
  std::string name_;
};

}  // namespace

void RegisterPicture(std::string name, QSize natural_size, PictureDrawer drawer) {
  Registry()[std::move(name)] = Picture{natural_size, std::move(drawer)};
}

bool HasPicture(std::string_view name) { return Find(name) != nullptr; }

QSize PictureSize(std::string_view name) {
  const Picture* picture = Find(name);
  return picture == nullptr ? QSize() : picture->natural_size;
}

void DrawPicture(std::string_view name, QPainter& painter, const QRect& rect) {
  const Picture* picture = Find(name);
  // Unknown names, empty drawers and empty rects draw nothing, and the painter is left untouched.
  if (picture == nullptr || !picture->drawer || rect.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  picture->drawer(painter, rect);
  painter.restore();
}

QPixmap PicturePixmap(std::string_view name, QSize size) {
  if (!HasPicture(name) || size.isEmpty()) return {};
  QPixmap pixmap(size);
  // The transparent fill leaves everything the drawer does not paint see-through.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  DrawPicture(name, painter, QRect(QPoint(0, 0), size));
  return pixmap;
}

QIcon PictureIcon(std::string_view name) {
  if (!HasPicture(name)) return {};
  return QIcon(new PictureIconEngine(std::string(name)));
}

void RegisterPlaceholderPictures() {
  RegisterPicture("placeholder.square", QSize(16, 16), [](QPainter& painter, const QRect& rect) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::darkCyan);
    // The inset keeps the one-pixel outline within rect.
    painter.drawRect(rect.adjusted(1, 1, -2, -2));
  });
  RegisterPicture("placeholder.ball", QSize(16, 16), [](QPainter& painter, const QRect& rect) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::red);
    painter.drawEllipse(rect.adjusted(1, 1, -2, -2));
  });
}

}  // namespace ovelin::qt
