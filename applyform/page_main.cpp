// The application form in a web page; WEXLNET.APP lands in the page's
// in-memory file system, from where the page offers it as a download.
#include "applyform/form_flow.h"
#include "web/page_backend.h"

int main() { console::web::RunOnPage(applyform::RunForm); }
