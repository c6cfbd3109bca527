// The reader in a web page, telling the page where it stands (its addresses).
#include "web/page_backend.h"
#include "web/reader_address.h"

int main() { console::web::RunOnPage(console::web::RunReaderWithAddresses); }
