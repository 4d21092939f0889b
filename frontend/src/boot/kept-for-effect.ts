/**
 * The console's own modules that are imported for what they do on import. The build treats every
 * other own module as free of side effects (vite.config.ts), so a new module of this kind must be
 * named here or the build drops it; side-effect-imports.test.ts finds any that is not.
 */
export const KEPT_FOR_EFFECT = /\/frontend\/src\/(main\.tsx|boot\/(feature-wiring|auth-reset-wiring)\.ts)$/;
