// Placeholder translation unit so the command library is never empty.
namespace ovelin::cli {}
