// The reader in a web page, telling the page where it stands (its addresses).
#include "reader/run_reader.h"
#include "web/page_backend.h"
#include "web/reader_address.h"

int main() {
  console::web::RunOnPage([](console::Pc& pc) { console::web::RunReaderWithAddresses(pc, reader::kIssueImage); });
}
