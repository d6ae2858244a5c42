// The main module's variables and its prologue.
#include "game/module.h"

#include "run/chain.h"
#include "frame/errors.h"
#include "platform/platform_process.h"

MainModuleVars main_vars;

namespace {

float* single_once(float*& v) {
  if (!v) v = var_single();
  return v;
}

// exits(1 TO 8) with each element a new empty string, and the command string.
void create_strings() {
  if (!main_vars.exits) main_vars.exits = string_array_new(1, 8);
  if (!main_vars.command) main_vars.command = string_new(0, 0);
}

}  // namespace

void main_module_prologue() {
  platform_install_fpe_handler(division_by_zero);
  if (!main_vars.scope.lock) scope_enter(main_vars.scope);
  var_align(8);
  if (!main_vars.dawn_time) main_vars.dawn_time = var_double();
  single_once(main_vars.room);
  single_once(main_vars.has_bat);
  single_once(main_vars.night_minutes);
  single_once(main_vars.night_seconds);
  single_once(main_vars.night_length);
  var_align(8);
  create_strings();
  chain_receive();
}

void main_module_forget() { main_vars = MainModuleVars{}; }
