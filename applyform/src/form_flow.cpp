#include "applyform/form_flow.h"

#include "applyform/application_file.h"
#include "applyform/closing_text.h"
#include "applyform/colour_presets.h"
#include "applyform/field_table.h"
#include "applyform/form_screen.h"
#include "applyform/form_steps.h"
#include "applyform/screen_effects.h"
#include "applyform/text_window.h"

namespace applyform {
namespace {

constexpr int kTimeUpRow = 24;  // under the form (1-based, as the window counts)

}  // namespace

void RunForm(console::Pc& pc) {
  TextWindow window(pc);
  ApplicationFile file(pc);
  file.Create();

  // Keys typed from here on wait in the type-ahead buffer and begin the first answer.
  PaletteFade(window);
  FormScreen(window);
  SetMeter(window, "0%");
  const FormSection& boardInfo = kFormSections[0];
  const FormSection& views = kFormSections[1];
  HighlightHeading(window, boardInfo);

  for (const FormField& field : kFieldTable) {
    if (field.number == views.firstField) {
      HighlightHeading(window, views);
      DimHeading(window, boardInfo);
    }
    HighlightLabel(window, field);
    const std::string_view answer = window.ReadEditedLine(kAnswerLength);
    file.WriteAnswer(field.number, answer);
    DimLabel(window, field);
    SetMeter(window, field.meterText);
  }
  DimHeading(window, views);

  file.Close();
  KeySweep(window);  // the key that ends it is left for whatever runs next
  PaletteFade(window);
  CyanText(window);
  ShowClosingText(window);
  pc.ExitProgram(0);
}

void EndFormOnTimeUp(console::Pc& pc) {
  TextWindow window(pc);
  window.PlaceCursor(1, kTimeUpRow);
  window.SetCurrentAttribute(0x0F);
  window.ShowText("Your time on the board is up: the application was not finished.");
  window.EndLine();
  pc.ExitProgram(255);
}

}  // namespace applyform
