// POST /me/email-config/test-send: sends a test message from one account; the page reads `from`.
import { useMutation } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { flag, integer, list, parseRecord, text } from "../../../validation/record";

const testSendSchema = z.object({
  from: text(),
  email_id: text(),
  message_id: text(),
  smtp_host: text(),
  subject: text(),
  system_email_sender_name: text(),
  to: list(z.string()),
  cc: list(z.string()),
  bcc_count: integer(),
  used_system_email: flag(),
});

export const testSendEmail = (emailID: string) =>
  consoleApi
    .requestJSON("/me/email-config/test-send", { email_id: emailID }, "POST")
    .then((data) => parseRecord(testSendSchema, data ?? {}));

export const useTestSendEmail = () => useMutation({ mutationFn: testSendEmail });
