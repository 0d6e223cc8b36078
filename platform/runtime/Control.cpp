/*
 * Keeps a control's place and its form, and passes word of a changed look to that form.
 */
#include "platform/runtime/Control.h"

#include "platform/runtime/Form.h"

namespace runtime {

Control::Control(Form& form, int left, int top, int width, int height)
    : form_(form), left_(left), top_(top), width_(width), height_(height) {}

void Control::changed() { form_.controlChanged(*this); }

}  // namespace runtime
