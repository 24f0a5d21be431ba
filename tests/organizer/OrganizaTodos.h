#pragma once
// A course organized as the staff organize it from the types screen: its
// types counted, then the organizer's run on them all ("&Todos").
#include <utility>

#include "organizer/MotorTipos.h"
#include "organizer/OrgTablas.h"

// Answers whether that run was offered (no type in a group yet) and whether
// its result was written.
inline std::pair<bool, bool> OrganizaTodos(TMotorTipos& Motor) {
    Motor.Abre();
    Motor.RecuentaTipos(PreguntaBorrarTipos);
    bool todos = false;
    const bool escrito = EjecutaOrganizar(Motor, {}, {}, [&](ISesionOrganizar& S) {
                             todos = S.TodosOfrecido();
                             S.Organiza(TModoOrganizar::Todos, {});
                             return TOpcionesOrganizar{};
                         }).Escrito;
    return {todos, escrito};
}
