// The built web package the tests load: STY_WEB_PACKAGE, or build-web/package (scripts/web-build.sh).
import { repoRoot } from './frames.mjs';

export const packageDir = process.env.STY_WEB_PACKAGE ?? `${repoRoot}build-web/package`;
export const stylize = await import(`${packageDir}/stylize.mjs`);
