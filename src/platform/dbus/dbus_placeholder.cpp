// The DDE stand-in over D-Bus lives in this folder.
namespace ovelin::dbus {}
