// The reader in a web page.
#include "reader/run_reader.h"
#include "web/page_backend.h"

int main() { console::web::RunOnPage(reader::RunReader); }
