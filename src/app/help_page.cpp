/*
 * Holds the text of the program's help page and puts it on disk beside the program. HelpFileFor
 * turns the program's path into the page's path, and InstallHelpPage writes kHelpPage there only
 * when no file exists yet. An existing page is never replaced, so a user's own edits survive every
 * later start.
 */
#include "app/help_page.h"

namespace ovelin {

// A raw literal with the delimiter html, so the page's quotes, hash signs and backslashes need no
// escaping. The text begins right at <HTML> with no leading newline, and the view refers to the
// literal, which lives for the whole program. Its heading shows the same "Ovelin 0.89" as the
// About box's ProductName label, so changing one leaves the other behind. The index line links
// each of the ten sections by its NAME anchor, so a new section needs both an anchor and an index
// entry.
const std::string_view kHelpPage = R"html(<HTML>
<HEAD>
<TITLE>Ovelin Help</TITLE>
</HEAD>
<BODY BGCOLOR="#FFFFFF">

<H1>Ovelin 0.89</H1>

<P>Ovelin works beside Netscape Navigator and on its disk cache. It finds the
pages Netscape has already fetched, shows them as they were cached or rebuilt
so that their images and links work from your disk, copies them with their
images to another directory, and keeps lists of URLs that you collect by hand
or from the clipboard.</P>

<P><A HREF="#toolbar">The toolbar</A> |
<A HREF="#menu">The toolbar menu</A> |
<A HREF="#search">Find documents</A> |
<A HREF="#found">The list of found documents</A> |
<A HREF="#links">Image Links</A> |
<A HREF="#gather">The URL list</A> |
<A HREF="#robot">The clipboard robot</A> |
<A HREF="#clipurl">Clipboard contents</A> |
<A HREF="#options">Options</A> |
<A HREF="#files">Files</A></P>

<HR>
<H2><A NAME="toolbar">The toolbar</A></H2>

<P>Ovelin runs as a small strip of three buttons that stays on top of every
other window. It has two rows of buttons; only one is visible at a time.</P>

<DL>
<DT><B>Cache row</B> (blue arrows, a ball, a triangle and a square)
<DD>The blue left arrow (<I>Previous</I>) and right arrow (<I>Next</I>) step
backwards and forwards through the list of found documents: each step opens
the document rebuilt in Netscape and marks it as seen. Before any search has
found documents, they open the <A HREF="#search">Find documents</A> dialog
instead. A click on the middle picture, or on the bare strip, shows the list
of found documents, or the search dialog when there is no list yet.

<DT><B>URL row</B> (red arrows and a globe)
<DD>The red left arrow (<I>Previous</I>) shows the URL before the selected one
of the <A HREF="#gather">URL list</A> in Netscape; the red right arrow
(<I>Next</I>) shows the selected URL and moves on to the next one. Each URL
shown gets the visited mark. A click on the globe shows the URL list window.

<DT><B>Moving the toolbar</B>
<DD>Press the left mouse button anywhere on the strip, on its pictures or its
buttons, and drag. The toolbar remembers its place when Ovelin ends.

<DT><B>The menu</B>
<DD>Click the right mouse button anywhere on the toolbar to open the
<A HREF="#menu">toolbar menu</A>, from which every other command starts.

<DT><B>The clipboard picture</B>
<DD>While the <A HREF="#robot">clipboard robot</A> runs, a small clipboard
blinks on the toolbar.
</DL>

<HR>
<H2><A NAME="menu">The toolbar menu</A></H2>

<DL>
<DT><B>Search Cache...</B>
<DD>Opens the <A HREF="#search">Find documents</A> dialog, to list the cached
documents by date and by a text they contain.

<DT><B>Clipboard URL</B>
<DD>Opens the <A HREF="#clipurl">Clipboard contents</A> dialog for the URL on
the clipboard. The item can only be chosen when the clipboard holds a text
that begins with http://, ftp://, telnet://, mailto:// or file://. The URL
ends at the first blank or line end.

<DT><B>Open...</B>
<DD>Rebuilds an HTML file you saved earlier: choose the file, and Ovelin
points its images at the cached image files, rewrites its links as the
<A HREF="#options">options</A> say, writes the result to the file the last
rebuild wrote and shows it in Netscape.

<DT><B>Save As...</B>
<DD>Rebuilds the current document again, into a file you choose, and copies
the document's cached images beside it when that file lies outside the cache
directory. The chosen file stays the output of later rebuilds started with
Open... . A file cannot be saved over itself. This item can be chosen once a
document has been rebuilt.

<DT><B>Export...</B>
<DD>Writes the documents of the found list (with the images they show), or
the whole cache, as an offline mirror folder that any browser opens (with an
index of every document, manifest.csv and missing.csv) and/or as a WARC file
for web archives. Start runs the export, the gauge follows it, and Stop ends
it; an export that was stopped leaves its WARC file as FILE.part. The cache
itself is never changed.

<DT><B>Show URL List</B>
<DD>Shows the <A HREF="#gather">URL list</A> window.

<DT><B>Start clipboard robot</B> / <B>Stop clipboard robot</B>
<DD>Starts or stops the <A HREF="#robot">clipboard robot</A>.

<DT><B>Switch buttons to URL list</B> / <B>Switch buttons to Cache list</B>
<DD>Shows the other row of toolbar buttons.

<DT><B>Setup/Options...</B>
<DD>Opens the <A HREF="#options">Options</A> dialog.

<DT><B>About Ovelin ...</B>
<DD>Shows the program's version. Its <B>Update...</B> button opens Ovelin's
web page, where you can look for a newer version; a build that has no web
page keeps the button disabled. Enter or Esc closes the box.

<DT><B>Help</B>
<DD>Shows this page in Netscape.

<DT><B>Exit</B> (Ctrl+Q)
<DD>Saves the settings and the URL list and ends Ovelin.
</DL>

<HR>
<H2><A NAME="search">Find documents</A></H2>

<P>The search dialog lists the documents of a directory, normally Netscape's
cache directory, that were retrieved between two dates and, if you like,
contain a text.</P>

<DL>
<DT><B>Directory</B> and <B>Browse...</B>
<DD>The directory to list. Browse... lets you pick it.

<DT><B>Since</B> and <B>Before</B>
<DD>The range of retrieval dates, both included, written as yyyy.mm.dd hh:mm.
Since offers <I>this morning</I>, <I>yesterday</I>, <I>this week</I>,
<I>last week</I>, <I>a week ago</I>, <I>a month ago</I> and <I>creation</I>
(everything); Before offers <I>Now</I> (the end of today) and <I>Today</I>
(before today). You may also type a date.

<DT><B>Text</B> and <B>Case Sensitive</B>
<DD>Only documents that contain this text are listed; leave it blank to list
every document. Case Sensitive makes capital and small letters differ.

<DT><B>List ... Documents</B>
<DD>Starts the listing and shows the list of found documents. Enter in the
text field does the same.

<DT><B>Cancel</B>
<DD>Closes the dialog.
</DL>

<HR>
<H2><A NAME="found">The list of found documents</A></H2>

<P>Each line shows the date a document was retrieved, its cache file name and
its title, oldest first. A bullet before the title marks a document you have
opened. The field under the list shows the URL of the selected document. The
panels count the documents found, the files of the directory and their
size.</P>

<DL>
<DT><B>Refresh</B> (the round arrows)
<DD>Lists the directory again with the same dates and text.

<DT><B>Stop</B> (the red stop sign)
<DD>Ends a listing early; the lines found so far stay.

<DT><B>WWW</B>
<DD>Loads the selected document's URL from the network in Netscape.

<DT><B>View File</B> (key V)
<DD>Shows the cached file unchanged in Netscape.

<DT><B>View Images</B>
<DD>Shows the <A HREF="#links">Image Links</A> window of the last rebuild.

<DT><B>View Document</B> (Enter, key D, or a double click on a line)
<DD>Rebuilds the selected document, so that its images come from the cache
and its links work, and shows it in Netscape. The rebuilt page is written to
OVELIN$$.HTM (OVELIN$$.TXT for a text file) in the listed directory.

<DT><B>Copy...</B> (key C)
<DD>Saves the selected document, rebuilt, to a file you choose and copies its
cached images beside it.

<DT><B>Close</B> (Esc)
<DD>Closes the window and stops a running listing. The list stays for the
toolbar's arrows.
</DL>

<HR>
<H2><A NAME="links">Image Links</A></H2>

<P>This window shows the progress of a rebuild and then lists the images and
cached pages the rebuilt document refers to, each with its cache file and
whether it was copied, already there or not found.</P>

<DL>
<DT><B>View Image</B> (or a double click on a line)
<DD>Shows the selected image's cache file in Netscape.

<DT><B>View Document</B> (Enter)
<DD>Shows the rebuilt document again and closes the window.

<DT><B>Close</B> (Esc)
<DD>Stops a rebuild that is still running and closes the window.
</DL>

<HR>
<H2><A NAME="gather">The URL list</A></H2>

<P>The URL list keeps URLs to visit later. A bullet before a URL marks one
you have visited or checked off. The list is loaded from OVELIN.URL when
Ovelin starts and saved there when it ends.</P>

<DL>
<DT><B>File - Open File...</B>
<DD>Replaces the list by a URL list file (.url).
<DT><B>File - Save</B>
<DD>Writes the list to the file it was loaded from.
<DT><B>File - Save As...</B>
<DD>Writes the list to a file you choose.
<DT><B>File - Close Window</B> (Ctrl+W)
<DD>Hides the window and stops the clipboard robot.
<DT><B>Edit - Cut</B> (Ctrl+X), <B>Copy</B> (Ctrl+C)
<DD>Put the selected line on the clipboard; Cut also removes it.
<DT><B>Edit - Delete</B> (Del)
<DD>Removes the selected line.
<DT><B>Edit - Paste</B> (Ctrl+V)
<DD>Inserts the URL on the clipboard before the selected line.
<DT><B>Edit - Clear List</B>
<DD>Removes every line.
<DT><B>WWW - Retrieve URL</B> (or a double click)
<DD>Shows the selected URL in Netscape, marks it visited and selects the next
one.
<DT><B>WWW - Check URL</B>, <B>Uncheck URL</B> (Ctrl+U)
<DD>Sets or removes the visited mark of the selected line.
</DL>

<HR>
<H2><A NAME="robot">The clipboard robot</A></H2>

<P>While the robot runs, Ovelin looks at the clipboard twice a second. Copy a
link in Netscape (or any URL text anywhere) and the robot takes it and empties
the clipboard. When <B>Automatically</B> is checked in the Clipboard contents
dialog, a new URL goes straight to the end of the URL list with a beep, and a
text that is no URL or a URL already listed is refused with another sound.
Otherwise each text is shown in the Clipboard contents dialog.</P>

<HR>
<H2><A NAME="clipurl">Clipboard contents</A></H2>

<DL>
<DT><B>Get from cache</B>
<DD>Rebuilds the cached copy of the URL and shows it in Netscape; it can only
be chosen when the cache holds the document.
<DT><B>Get from WWW</B>
<DD>Has Netscape load the URL, as shown in the field, from the network.
<DT><B>Add to URL List</B>
<DD>Adds the URL to the URL list, unless it is listed already.
<DT><B>Cancel</B>
<DD>Closes the dialog.
<DT><B>Automatically</B>
<DD>Lets the clipboard robot add URLs to the URL list without asking.
</DL>

<HR>
<H2><A NAME="options">Options</A></H2>

<DL>
<DT><B>Link to cached html document if available</B>
<DD>Links of a rebuilt document point at the cached copies of the pages they
name, where the cache holds them. This slows the rebuild.
<DT><B>Convert relative links to absolute URLs</B>
<DD>Links of a rebuilt document are made absolute, so that they still lead to
the right pages on the web.
<DT><B>Netscape Cache Directory</B>
<DD>Where Netscape keeps its cache. Ovelin reads it from Netscape's own
settings when you leave it as it is.
<DT><B>Netscape Program</B>
<DD>The Netscape program Ovelin starts when Netscape is not running.
</DL>

<HR>
<H2><A NAME="files">Files</A></H2>

<DL>
<DT>OVELIN.INI
<DD>Ovelin's settings and the toolbar's place, in the Windows directory.
<DT>OVELIN.URL
<DD>The URL list, beside the program.
<DT>OVELIN$$.HTM, OVELIN$$.TXT
<DD>The rebuilt document, in the listed directory; ovelin$$.htm in the cache
directory before the first document of a list is opened. Open... writes to the
file the last rebuild wrote.
<DT>OVELIN.HTM
<DD>This page. Ovelin puts it beside the program when it is missing and never
replaces it, so you may keep your own notes in it.
</DL>

</BODY>
</HTML>
)html";

// Derives the help page's path from the program's path by replacing the ".EXE" ending with ".HTM".
ShortString HelpFileFor(std::string_view program_path) {
  ShortString help(program_path);
  // Pos answers a position counted from 1, or 0 when ".EXE" is absent; deleting from there drops
  // ".EXE" and anything after it. For "C:\OVELIN\OVELIN.EXE", ".EXE" is found at 17, leaving
  // "C:\OVELIN\OVELIN" and so "C:\OVELIN\OVELIN.HTM". A path without ".EXE" simply gains ".HTM".
  if (const std::size_t at = help.Pos(".EXE"); at != 0) help.Delete(at, help.size());
  return help + ".HTM";
}

// Returns Ok without touching a file that already exists, whatever it holds, so a page from any
// earlier install or edit stays. Otherwise it returns the status of WriteFileAtomically writing
// the whole kHelpPage text.
Status InstallHelpPage(DosFileSystem& fs, std::string_view path) {
  if (fs.FileExists(path)) return Status::Ok();
  return WriteFileAtomically(fs, path, kHelpPage);
}

}  // namespace ovelin
