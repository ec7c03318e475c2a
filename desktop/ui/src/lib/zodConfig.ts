// Schema checks run without generated code: the window's content security policy refuses eval,
// and the schema library's probe for it (new Function) would be reported as a policy violation.
// Imported before any module that builds a schema.

import { z } from "zod";

z.config({ jitless: true });
